pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Features

// The viewer's alerts sheet, a modal bottom sheet three quarters of the window high: what raises an alert
// (`detect`: the sound and motion switches, meters and thresholds) and how it is told (`notify`: notification,
// sound, vibration, flash and the flash colour). The host gives the screen state and calls open(); every change
// takes effect on the screen at once and nothing is saved.
Drawer {
    id: root

    required property ViewerScreenState screenState
    property AppTexts texts

    function tr(key) { return root.texts ? root.texts.t(key, root.texts.language) : key }

    edge: Qt.BottomEdge
    modal: true
    dragMargin: 0 // opened by the host only, never by a drag from the window's edge
    width: Theme.sheetWidth(parent ? parent.width : 480)
    x: parent ? (parent.width - width) / 2 : 0
    height: parent ? parent.height * 0.75 : 600
    topPadding: 16
    bottomPadding: 16
    leftPadding: 16
    rightPadding: 16

    onAboutToShow: sheet.copyFromScreen()

    ViewerAlertsSheetState {
        id: sheet
        screenState: root.screenState
    }

    component SwitchRow: RowLayout {
        id: row
        property string title
        property bool checked
        signal toggled(bool on)
        Layout.fillWidth: true
        Label {
            textFormat: Text.PlainText
            text: row.title
            font.pixelSize: Theme.titleMedium
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
        }
        Switch {
            objectName: "switch"
            checked: row.checked
            onToggled: row.toggled(checked)
        }
    }

    component ThresholdSlider: Slider {
        from: 0.05
        to: 1
        Layout.fillWidth: true
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 8

        Label {
            textFormat: Text.PlainText
            text: root.tr("alerts")
            font.pixelSize: Theme.titleLarge
            font.weight: Font.DemiBold
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
        }
        TabScrollHint {
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: parent.width
            tabBar: TabBar {
                id: tabs
                objectName: "alertsTabs"
                TabButton {
                    objectName: "detectTab"
                    text: root.tr("detect")
                    icon.source: "qrc:/assets/icons/radar.svg"
                    width: implicitWidth
                }
                TabButton {
                    objectName: "notifyTab"
                    text: root.tr("notify")
                    icon.source: "qrc:/assets/icons/notifications_active.svg"
                    width: implicitWidth
                }
            }
        }
        StackLayout {
            currentIndex: tabs.currentIndex
            Layout.fillWidth: true
            Layout.fillHeight: true

            Flickable {
                id: detectPage
                objectName: "detectPage"
                clip: true
                contentWidth: width
                contentHeight: detectColumn.implicitHeight + 16
                boundsBehavior: Flickable.StopAtBounds
                ColumnLayout {
                    id: detectColumn
                    width: detectPage.width
                    y: 8
                    spacing: 10
                    SwitchRow {
                        objectName: "soundAlertSwitch"
                        title: root.tr("soundAlert")
                        checked: sheet.soundAlertEnabled
                        onToggled: (on) => sheet.soundAlertEnabled = on
                    }
                    AlertMeter {
                        objectName: "soundMeter"
                        Layout.fillWidth: true
                        label: root.tr("sound")
                        level: root.screenState.soundLevel
                        threshold: sheet.soundThreshold
                    }
                    ThresholdSlider {
                        objectName: "soundThresholdSlider"
                        value: sheet.soundThreshold
                        onMoved: sheet.soundThreshold = value
                    }
                    SwitchRow {
                        objectName: "motionAlertSwitch"
                        title: root.tr("motionAlert")
                        checked: sheet.motionAlertEnabled
                        onToggled: (on) => sheet.motionAlertEnabled = on
                    }
                    AlertMeter {
                        objectName: "motionMeter"
                        Layout.fillWidth: true
                        label: root.tr("motion")
                        level: root.screenState.motionScore
                        threshold: sheet.motionThreshold
                    }
                    ThresholdSlider {
                        objectName: "motionThresholdSlider"
                        value: sheet.motionThreshold
                        onMoved: sheet.motionThreshold = value
                    }
                }
            }

            Flickable {
                id: notifyPage
                objectName: "notifyPage"
                clip: true
                contentWidth: width
                contentHeight: notifyColumn.implicitHeight + 16
                boundsBehavior: Flickable.StopAtBounds
                ColumnLayout {
                    id: notifyColumn
                    width: notifyPage.width
                    y: 8
                    spacing: 4
                    SwitchRow {
                        objectName: "pushAlertSwitch"
                        title: root.tr("pushAlert")
                        checked: sheet.notifyPush
                        onToggled: (on) => sheet.notifyPush = on
                    }
                    SwitchRow {
                        objectName: "hardSoundSwitch"
                        title: root.tr("hardSound")
                        checked: sheet.notifySound
                        onToggled: (on) => sheet.notifySound = on
                    }
                    SwitchRow {
                        objectName: "vibrateAlertSwitch"
                        title: root.tr("vibrateAlert")
                        checked: sheet.notifyVibrate
                        onToggled: (on) => sheet.notifyVibrate = on
                    }
                    SwitchRow {
                        objectName: "flashScreenSwitch"
                        title: root.tr("flashScreen")
                        checked: sheet.notifyFlash
                        onToggled: (on) => sheet.notifyFlash = on
                    }
                    Button {
                        id: colorButton
                        objectName: "flashColorButton"
                        visible: sheet.notifyFlash
                        text: root.tr("color")
                        icon.source: "qrc:/assets/icons/palette.svg"
                        Layout.topMargin: 8
                        font.capitalization: Font.MixedCase
                        contentItem: BrandButtonContent {
                            button: colorButton
                            color: Theme.secondaryContainerForeground
                        }
                        background: Rectangle {
                            radius: Theme.cornerRadius
                            color: Theme.secondaryContainer
                            Rectangle {
                                objectName: "flashColorChip"
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                anchors.rightMargin: 10
                                width: 14
                                height: 14
                                radius: 7
                                color: sheet.flashColor
                                border.width: 1
                                border.color: Theme.outline
                            }
                        }
                        rightPadding: 34
                        onClicked: picker.pick(sheet.flashColor, true, [])
                    }
                }
            }
        }
    }

    ColorPickerDialog {
        id: picker
        objectName: "flashColorPicker"
        texts: root.texts
        onColorPicked: (picked) => sheet.flashColor = picked
    }
}
