pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmora.Features

// The colour picker: a saturation/value plane for the hue of the hue bar, an optional alpha slider, and the recent
// colours. pick(colour, includeAlpha, recentColors) opens it; Apply emits colorPicked(colour) and closes it,
// Cancel or any other close emits nothing. The colour maths is ColorPickerState's.
Dialog {
    id: root

    property AppTexts texts
    signal colorPicked(color picked)

    function tr(key) { return root.texts ? root.texts.t(key, root.texts.language) : key }
    function pick(initial, includeAlpha, recentColors) {
        picker.reset(initial, includeAlpha, recentColors ? recentColors : [])
        open()
    }

    parent: Overlay.overlay
    modal: true
    anchors.centerIn: parent
    width: parent ? Math.min(parent.width - 24, 480) : 400
    height: parent ? Math.min(implicitHeight, parent.height - 24) : implicitHeight
    padding: 16
    title: root.tr("customColor")

    ColorPickerState { id: picker }

    contentHeight: content.implicitHeight

    Flickable {
        id: scroller
        anchors.fill: parent
        clip: true
        contentWidth: width
        contentHeight: content.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        // The plane takes drags; the dialog scrolls only where the plane is not.
        interactive: contentHeight > height

        ColumnLayout {
            id: content
            width: scroller.width
            spacing: 12

            Rectangle {
                objectName: "pickerPreview"
                Layout.fillWidth: true
                implicitHeight: 44
                radius: Theme.cornerRadius
                border.width: 1
                border.color: Theme.outlineVariant
                color: picker.color
            }

            Item {
                objectName: "colorPlane"
                id: plane
                Layout.alignment: Qt.AlignHCenter
                implicitWidth: picker.planeWidth(content.width)
                implicitHeight: picker.planeHeight
                Rectangle {
                    anchors.fill: parent
                    radius: 6
                    gradient: Gradient {
                        orientation: Gradient.Horizontal
                        GradientStop { position: 0; color: "white" }
                        GradientStop { position: 1; color: picker.hueColor }
                    }
                }
                Rectangle {
                    anchors.fill: parent
                    radius: 6
                    gradient: Gradient {
                        GradientStop { position: 0; color: "transparent" }
                        GradientStop { position: 1; color: "black" }
                    }
                }
                Rectangle {
                    objectName: "planeMarker"
                    width: 18
                    height: 18
                    radius: 9
                    x: picker.markerFractionX * plane.width - width / 2
                    y: picker.markerFractionY * plane.height - height / 2
                    color: picker.opaqueColor
                    border.width: 2
                    border.color: "white"
                }
                MouseArea {
                    anchors.fill: parent
                    preventStealing: true
                    onPressed: (mouse) => picker.pressPlane(mouse.x, mouse.y, plane.width, plane.height)
                    onPositionChanged: (mouse) => picker.pressPlane(mouse.x, mouse.y, plane.width, plane.height)
                }
            }

            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 14
                radius: 7
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0 / 6; color: "#FF0000" }
                    GradientStop { position: 1 / 6; color: "#FFFF00" }
                    GradientStop { position: 2 / 6; color: "#00FF00" }
                    GradientStop { position: 3 / 6; color: "#00FFFF" }
                    GradientStop { position: 4 / 6; color: "#0000FF" }
                    GradientStop { position: 5 / 6; color: "#FF00FF" }
                    GradientStop { position: 6 / 6; color: "#FF0000" }
                }
            }
            Slider {
                objectName: "hueSlider"
                Layout.fillWidth: true
                from: 0
                to: 360
                value: picker.hue
                Material.accent: picker.hueColor
                onMoved: picker.hue = value
            }

            RowLayout {
                visible: picker.includeAlpha
                Layout.fillWidth: true
                Label { textFormat: Text.PlainText; text: "A"; font.weight: Font.Bold }
                Slider {
                    objectName: "alphaSlider"
                    Layout.fillWidth: true
                    from: 0
                    to: 1
                    value: picker.alpha
                    Material.accent: picker.opaqueColor
                    onMoved: picker.alpha = value
                }
                Label {
                    textFormat: Text.PlainText
                    text: picker.alphaByte
                    horizontalAlignment: Text.AlignRight
                    Layout.preferredWidth: 32
                }
            }
            Label {
                objectName: "transparencyText"
                textFormat: Text.PlainText
                visible: picker.includeAlpha
                text: root.tr("transparency") + ": " + picker.transparencyPercent + "%"
                color: Theme.surfaceVariantForeground
            }

            Label {
                textFormat: Text.PlainText
                visible: picker.recentColors.length > 0
                text: root.tr("recentColors")
                font.weight: Font.DemiBold
            }
            Flow {
                visible: picker.recentColors.length > 0
                Layout.fillWidth: true
                spacing: 8
                Repeater {
                    model: picker.recentColors
                    Rectangle {
                        id: swatch
                        required property color modelData
                        required property int index
                        objectName: "recentSwatch" + index
                        width: 32
                        height: 32
                        radius: 16
                        color: swatch.modelData
                        border.width: 1
                        border.color: Theme.outlineVariant
                        TapHandler { onTapped: picker.pickRecent(swatch.modelData) }
                    }
                }
            }
        }
    }

    footer: RowLayout {
        spacing: 8
        Item { Layout.fillWidth: true }
        TextButton {
            objectName: "pickerCancel"
            text: root.tr("cancel")
            onClicked: root.close()
        }
        FilledButton {
            objectName: "pickerApply"
            text: root.tr("apply")
            Layout.rightMargin: 16
            Layout.bottomMargin: 12
            onClicked: {
                root.colorPicked(picker.color)
                root.close()
            }
        }
    }
}
