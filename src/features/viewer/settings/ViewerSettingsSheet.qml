pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Features

// The viewer's stream settings sheet, a modal bottom sheet 88 % of the window high: what the status pill shows
// (acting at once), the camera's orientation and tuning (sent on Apply), and the receive statistics. Its tiles are
// the camera sheet's. The host gives the screen state and calls open(); each opening starts from the screen's
// values, so a close without Apply drops the orientation and tuning edits.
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
    height: parent ? parent.height * 0.88 : 700
    topPadding: 16
    bottomPadding: 16
    leftPadding: 16
    rightPadding: 16

    onAboutToShow: {
        sheet.copyFromScreen()
        tabs.currentIndex = 0
    }

    ViewerSettingsSheetState {
        id: sheet
        screenState: root.screenState
        onApplied: root.close()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 8

        Label {
            objectName: "sheetTitle"
            textFormat: Text.PlainText
            text: root.tr("streamSettings")
            font.pixelSize: Theme.titleLarge
            font.bold: true
        }

        TabScrollHint {
            objectName: "tabHint"
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: parent.width
            tabBar: TabBar {
                id: tabs
                objectName: "tabs"
                Repeater {
                    model: sheet.tabKeys
                    TabButton {
                        id: tab
                        required property string modelData
                        objectName: "tab_" + modelData
                        text: root.tr(modelData)
                        contentItem: ControlText {
                            control: tab
                            accentWhenChecked: true
                            horizontalAlignment: Text.AlignHCenter
                        }
                        font.capitalization: Font.MixedCase
                        width: implicitWidth
                    }
                }
            }
        }

        // One page per tab; the current tab's is shown.
        Item {
            id: pages
            readonly property string currentKey: sheet.tabKeys[tabs.currentIndex] ?? ""
            Layout.fillWidth: true
            Layout.fillHeight: true

            StreamSettingsTabPage {
                objectName: "page_display"
                anchors.fill: parent
                visible: pages.currentKey === "display"
                StreamSettingsSwitchTile {
                    objectName: "showQuality"
                    title: root.tr("quality")
                    checked: sheet.showQuality
                    onToggled: on => sheet.showQuality = on
                }
                StreamSettingsSwitchTile {
                    objectName: "showViewers"
                    title: root.tr("viewers")
                    checked: sheet.showViewers
                    onToggled: on => sheet.showViewers = on
                }
                StreamSettingsSwitchTile {
                    objectName: "showBattery"
                    title: root.tr("battery")
                    checked: sheet.showBattery
                    onToggled: on => sheet.showBattery = on
                }
                StreamSettingsSwitchTile {
                    objectName: "showConnection"
                    title: root.tr("connection")
                    checked: sheet.showConnection
                    onToggled: on => sheet.showConnection = on
                }
            }
            StreamSettingsTabPage {
                objectName: "page_orientation"
                anchors.fill: parent
                visible: pages.currentKey === "orientation"
                StreamSettingsPreview {
                    rotationQuarterTurns: sheet.rotationQuarterTurns
                    flipHorizontal: sheet.flipHorizontal
                    flipVertical: sheet.flipVertical
                    brightness: sheet.brightness
                    contrast: sheet.contrast
                    saturation: sheet.saturation
                }
                Segments {
                    objectName: "rotation"
                    options: [{ value: 0, text: "0" + root.tr("degreesSuffix") },
                              { value: 1, text: "90" + root.tr("degreesSuffix") },
                              { value: 2, text: "180" + root.tr("degreesSuffix") },
                              { value: 3, text: "270" + root.tr("degreesSuffix") }]
                    current: sheet.rotationQuarterTurns
                    onChosen: value => sheet.rotationQuarterTurns = value
                }
                StreamSettingsSwitchTile {
                    objectName: "flipHorizontal"
                    title: root.tr("flipHorizontal")
                    checked: sheet.flipHorizontal
                    onToggled: on => sheet.flipHorizontal = on
                }
                StreamSettingsSwitchTile {
                    objectName: "flipVertical"
                    title: root.tr("flipVertical")
                    checked: sheet.flipVertical
                    onToggled: on => sheet.flipVertical = on
                }
            }
            StreamSettingsTabPage {
                objectName: "page_videoTuning"
                anchors.fill: parent
                visible: pages.currentKey === "videoTuning"
                StreamSettingsPreview {
                    rotationQuarterTurns: sheet.rotationQuarterTurns
                    flipHorizontal: sheet.flipHorizontal
                    flipVertical: sheet.flipVertical
                    brightness: sheet.brightness
                    contrast: sheet.contrast
                    saturation: sheet.saturation
                }
                StreamSettingsSliderTile {
                    objectName: "brightness"
                    label: root.tr("videoBrightness")
                    from: 0.5; to: 1.5
                    value: sheet.brightness
                    onMoved: v => sheet.brightness = v
                }
                StreamSettingsSliderTile {
                    objectName: "contrast"
                    label: root.tr("contrast")
                    from: 0.5; to: 1.5
                    value: sheet.contrast
                    onMoved: v => sheet.contrast = v
                }
                StreamSettingsSliderTile {
                    objectName: "saturation"
                    label: root.tr("saturation")
                    from: 0; to: 2
                    value: sheet.saturation
                    onMoved: v => sheet.saturation = v
                }
                StreamSettingsDivider {}
                StreamSettingsSwitchTile {
                    objectName: "enablePinchZoom"
                    title: root.tr("enablePinchZoom")
                    help: root.tr("pinchZoomHelp")
                    checked: sheet.enablePinchZoom
                    onToggled: on => sheet.enablePinchZoom = on
                }
                StreamSettingsSliderTile {
                    objectName: "cameraZoom"
                    label: root.tr("cameraZoom")
                    from: 1; to: 5
                    value: sheet.cameraZoom
                    editable: sheet.enablePinchZoom
                    onMoved: v => sheet.cameraZoom = v
                }
            }
            StreamStatisticsView {
                objectName: "page_statistics"
                anchors.fill: parent
                visible: pages.currentKey === "statistics"
                statistics: sheet.statistics
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            StreamSettingsActionButton {
                objectName: "resetButton"
                iconName: "refresh"
                text: root.tr("reset")
                Layout.preferredWidth: 1
                onClicked: sheet.reset()
            }
            StreamSettingsActionButton {
                objectName: "applyButton"
                iconName: "check"
                text: root.tr("apply")
                highlighted: true
                Layout.preferredWidth: 1
                onClicked: sheet.apply()
            }
        }
    }
}
