pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Features

// The night-light sheet: torch or screen light, a preview, the brightness and, for the screen light, its colour
// (five presets, a custom colour from the picker, the recent colours). Off and Turn on close it and act; any other
// close does nothing. The rules are NightLightSheetState's.
BottomSheet {
    id: root
    objectName: "nightLightSheet"

    required property NightLightSheetState sheet
    property AppTexts texts

    function tr(key) { return root.texts ? root.texts.t(key, root.texts.language) : key }

    height: Math.min(column.implicitHeight + topPadding + bottomPadding, parent ? parent.height : 800)
    leftPadding: 18
    rightPadding: 18
    topPadding: 16
    bottomPadding: 18
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onAboutToShow: root.sheet.load()

    component ColorChip: Rectangle {
        id: chip
        required property var swatch // { color, argb }
        readonly property bool selected: swatch.argb === root.sheet.colorArgb
        signal picked()
        width: 40
        height: 40
        radius: 20
        color: chip.selected ? Theme.primaryContainer : Theme.surfaceContainerHighest
        border.width: chip.selected ? 2 : 1
        border.color: chip.selected ? Theme.primary : Theme.outlineVariant
        Rectangle {
            anchors.centerIn: parent
            width: 26
            height: 26
            radius: 13
            color: chip.swatch.color
            border.width: 1
            border.color: Theme.outlineVariant
        }
        TapHandler { onTapped: chip.picked() }
    }

    Flickable {
        anchors.fill: parent
        clip: true
        contentWidth: width
        contentHeight: column.implicitHeight
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: column
            width: parent.width
            spacing: 12

            Label {
                textFormat: Text.PlainText
                text: root.tr("nightLight")
                font.pixelSize: Theme.titleLarge
                font.weight: Font.DemiBold
            }
            Segments {
                objectName: "nightLightMode"
                current: root.sheet.mode
                options: [{ value: "flashlight", text: root.tr("flashlight"), icon: "flashlight_on" },
                          { value: "screen", text: root.tr("screenLight"), icon: "light_mode" }]
                onChosen: (value) => root.sheet.mode = value
            }
            NightLightPreview {
                objectName: "nightLightPreview"
                Layout.fillWidth: true
                brightness: root.sheet.brightness
                lightColor: root.sheet.previewColor
                flashlight: !root.sheet.screenMode
            }
            Label { textFormat: Text.PlainText; text: root.tr("brightness"); font.weight: Font.DemiBold }
            Slider {
                objectName: "brightnessSlider"
                Layout.fillWidth: true
                from: 0.05
                to: 1
                value: root.sheet.brightness
                onMoved: root.sheet.brightness = value
            }

            Label {
                textFormat: Text.PlainText
                visible: root.sheet.screenMode
                text: root.tr("color")
                font.weight: Font.DemiBold
            }
            Flow {
                objectName: "presetColors"
                visible: root.sheet.screenMode
                Layout.fillWidth: true
                spacing: 8
                Repeater {
                    model: root.sheet.presetColors
                    ColorChip {
                        required property var modelData
                        required property int index
                        objectName: "presetColor" + index
                        swatch: modelData
                        onPicked: root.sheet.color = modelData.color
                    }
                }
                Button {
                    id: customChip
                    objectName: "customColorChip"
                    text: root.tr("customColor")
                    icon.source: "qrc:/assets/icons/palette.svg"
                    font.capitalization: Font.MixedCase
                    implicitHeight: 40
                    readonly property color iconColor: root.sheet.customIconDark ? "black" : "white"
                    contentItem: IconButtonContent {
                        objectName: "customColorContent"
                        icon: "palette"
                        text: customChip.text
                        color: customChip.iconColor
                        font: customChip.font
                    }
                    background: Rectangle {
                        radius: 20
                        color: root.sheet.color
                        border.width: 1
                        border.color: Theme.outlineVariant
                    }
                    onClicked: picker.pick(root.sheet.color, false, root.sheet.recentPickerColors)
                }
            }

            Label {
                textFormat: Text.PlainText
                visible: root.sheet.screenMode && root.sheet.recentColors.length > 0
                text: root.tr("recentColors")
                font.weight: Font.DemiBold
            }
            Flow {
                objectName: "recentColors"
                visible: root.sheet.screenMode && root.sheet.recentColors.length > 0
                Layout.fillWidth: true
                spacing: 8
                Repeater {
                    model: root.sheet.recentColors
                    Rectangle {
                        id: recent
                        required property var modelData
                        required property int index
                        objectName: "recentColor" + index
                        width: 32
                        height: 32
                        radius: 16
                        color: recent.modelData.color
                        border.width: recent.modelData.argb === root.sheet.colorArgb ? 3 : 1
                        border.color: recent.modelData.argb === root.sheet.colorArgb ? Theme.primary : Theme.outlineVariant
                        TapHandler { onTapped: root.sheet.color = recent.modelData.color }
                    }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 8
                spacing: 12
                OutlinedButton {
                    objectName: "nightLightOff"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    text: root.tr("off")
                    onClicked: {
                        root.close()
                        root.sheet.turnOff()
                    }
                }
                FilledButton {
                    objectName: "nightLightOn"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    text: root.tr("turnOn")
                    onClicked: {
                        root.close()
                        root.sheet.turnOn()
                    }
                }
            }
        }
    }

    ColorPickerDialog {
        id: picker
        objectName: "nightLightColorPicker"
        texts: root.texts
        onColorPicked: (picked) => root.sheet.takePickedColor(picked)
    }
}
