pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Features

// The camera's stream settings sheet, a modal bottom sheet over the camera screen. The host makes it with the state
// the camera screen gives (`camera._showStreamSettingsSheet()`) and calls open(). Apply closes it once the state
// has stored the settings; any other close (swipe down, outside tap, Escape) drops every edit. The picture editors
// open as full-window pages above it.
Drawer {
    id: root

    required property StreamVideoSettingsSheetState state
    property AppTexts texts

    function tr(key) { return root.texts ? root.texts.t(key, root.texts.language) : key }

    edge: Qt.BottomEdge
    modal: true
    dragMargin: 0 // opened by the host only, never by a drag from the window's edge
    width: Theme.sheetWidth(parent ? parent.width : 480)
    x: parent ? (parent.width - width) / 2 : 0
    height: Math.min(sheetContent.implicitHeight + topPadding + bottomPadding, parent ? parent.height : 800)
    topPadding: 16
    bottomPadding: 16
    leftPadding: 16
    rightPadding: 16

    onClosed: root.state.dismiss()

    Connections {
        target: root.state
        function onApplied() { root.close() }
        function onEditorRequested(editor) { editorPopup.show(editor) }
    }

    ColumnLayout {
        id: sheetContent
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
            Layout.fillWidth: true
            tabBar: TabBar {
                id: tabs
                objectName: "tabs"
                Repeater {
                    model: root.state.tabKeys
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
            objectName: "pages"
            readonly property string currentKey: root.state.tabKeys[tabs.currentIndex] ?? ""
            Layout.fillWidth: true
            Layout.preferredHeight: 430
            StreamSettingsTabPage {
                objectName: "page_orientation"
                anchors.fill: parent
                visible: pages.currentKey === "orientation"
                StreamSettingsPreview {
                    rotationQuarterTurns: root.state.rotationQuarterTurns
                    flipHorizontal: root.state.flipHorizontal
                    flipVertical: root.state.flipVertical
                    brightness: root.state.brightness
                    contrast: root.state.contrast
                    saturation: root.state.saturation
                }
                Segments {
                    objectName: "rotation"
                    options: [{ value: 0, text: "0" + root.tr("degreesSuffix") },
                              { value: 1, text: "90" + root.tr("degreesSuffix") },
                              { value: 2, text: "180" + root.tr("degreesSuffix") },
                              { value: 3, text: "270" + root.tr("degreesSuffix") }]
                    current: root.state.rotationQuarterTurns
                    onChosen: value => root.state.rotationQuarterTurns = value
                }
                StreamSettingsSwitchTile {
                    objectName: "flipHorizontal"
                    title: root.tr("flipHorizontal")
                    checked: root.state.flipHorizontal
                    onToggled: on => root.state.flipHorizontal = on
                }
                StreamSettingsSwitchTile {
                    objectName: "flipVertical"
                    title: root.tr("flipVertical")
                    checked: root.state.flipVertical
                    onToggled: on => root.state.flipVertical = on
                }
            }
            StreamSettingsTabPage {
                objectName: "page_monitor"
                anchors.fill: parent
                visible: pages.currentKey === "monitor"
                StreamSettingsSwitchTile {
                    objectName: "requireViewerApproval"
                    title: root.tr("requireViewerApproval")
                    help: root.tr("requireViewerApprovalHelp")
                    checked: root.state.requireViewerApproval
                    onToggled: on => root.state.requireViewerApproval = on
                }
                StreamSettingsSwitchTile {
                    objectName: "nightMode"
                    title: root.tr("nightMode")
                    help: root.tr("nightModeHelp")
                    checked: root.state.nightMode
                    onToggled: on => root.state.nightMode = on
                }
                StreamSettingsDivider { }
                StreamSettingsSliderTile {
                    objectName: "soundSensitivity"
                    label: root.tr("soundSensitivity")
                    from: 0.05; to: 0.95
                    value: root.state.soundSensitivity
                    onMoved: v => root.state.soundSensitivity = v
                }
                StreamSettingsSliderTile {
                    objectName: "motionSensitivity"
                    label: root.tr("motionSensitivity")
                    from: 0.05; to: 0.95
                    value: root.state.motionSensitivity
                    onMoved: v => root.state.motionSensitivity = v
                }
            }
            StreamSettingsTabPage {
                objectName: "page_streaming"
                anchors.fill: parent
                visible: pages.currentKey === "streaming"
                Label { textFormat: Text.PlainText; text: root.tr("streamingHelp"); wrapMode: Text.WordWrap; Layout.fillWidth: true; opacity: 0.7 }
                Label { textFormat: Text.PlainText; text: root.tr("streamQuality"); font.bold: true; font.pixelSize: Theme.titleMedium }
                Segments {
                    objectName: "streamQuality"
                    options: [{ value: "dataSaver", text: root.tr("qualityDataSaver"), icon: "data_saver" },
                              { value: "balanced", text: root.tr("qualityBalanced"), icon: "balance" },
                              { value: "high", text: root.tr("qualityHigh"), icon: "star" }]
                    current: root.state.streamQuality
                    onChosen: value => root.state.streamQuality = value
                }
                Label {
                    objectName: "qualityDescription"
                    textFormat: Text.PlainText
                    text: root.tr(root.state.streamQualityDescriptionKey)
                    font.pixelSize: 12
                    wrapMode: Text.WordWrap
                    Layout.fillWidth: true
                }
                StreamSettingsDivider { }
                StreamSettingsSwitchTile {
                    objectName: "timeOverlay"
                    title: root.tr("timeOverlay")
                    help: root.tr("timeOverlayHelp")
                    checked: root.state.showTimeOverlay
                    onToggled: on => root.state.showTimeOverlay = on
                }
                StreamSettingsSwitchTile {
                    objectName: "qualityOverlay"
                    title: root.tr("qualityOverlay")
                    help: root.tr("qualityOverlayHelp")
                    checked: root.state.showQualityOverlay
                    onToggled: on => root.state.showQualityOverlay = on
                }
            }
            StreamSettingsTabPage {
                objectName: "page_advanced"
                anchors.fill: parent
                visible: pages.currentKey === "advanced"
                StreamSettingsPreview {
                    rotationQuarterTurns: root.state.rotationQuarterTurns
                    flipHorizontal: root.state.flipHorizontal
                    flipVertical: root.state.flipVertical
                    brightness: root.state.brightness
                    contrast: root.state.contrast
                    saturation: root.state.saturation
                }
                StreamSettingsSliderTile {
                    objectName: "brightness"
                    label: root.tr("videoBrightness")
                    from: 0.5; to: 1.5
                    value: root.state.brightness
                    onMoved: v => root.state.brightness = v
                }
                StreamSettingsSliderTile {
                    objectName: "contrast"
                    label: root.tr("contrast")
                    from: 0.5; to: 1.5
                    value: root.state.contrast
                    onMoved: v => root.state.contrast = v
                }
                StreamSettingsSliderTile {
                    objectName: "saturation"
                    label: root.tr("saturation")
                    from: 0; to: 2
                    value: root.state.saturation
                    onMoved: v => root.state.saturation = v
                }
                StreamSettingsDivider { }
                StreamSettingsSwitchTile {
                    objectName: "enablePinchZoom"
                    title: root.tr("enablePinchZoom")
                    help: root.tr("pinchZoomHelp")
                    checked: root.state.enablePinchZoom
                    onToggled: on => root.state.enablePinchZoom = on
                }
                StreamSettingsSliderTile {
                    objectName: "cameraZoom"
                    label: root.tr("cameraZoom")
                    from: 1; to: 5
                    value: root.state.cameraZoom
                    editable: root.state.enablePinchZoom
                    onMoved: v => root.state.cameraZoom = v
                }
            }
            StreamSettingsTabPage {
                objectName: "page_motion"
                anchors.fill: parent
                visible: pages.currentKey === "motion"
                Label { textFormat: Text.PlainText; text: root.tr("motionArea"); font.bold: true; font.pixelSize: Theme.titleMedium }
                Label { textFormat: Text.PlainText; text: root.tr("motionDetectionHelp"); wrapMode: Text.WordWrap; Layout.fillWidth: true; opacity: 0.7 }
                RowLayout {
                    Layout.fillWidth: true
                    StreamSettingsActionButton {
                        objectName: "adjustArea"
                        iconName: "content_cut"
                        text: root.tr("adjustArea")
                        working: root.state.busy
                        enabled: !root.state.busy
                        Layout.preferredWidth: 1
                        onClicked: root.state.openMotionAreaEditor()
                    }
                    StreamSettingsActionButton {
                        objectName: "resetToFullImage"
                        drawnIcon: "fullImage"
                        text: root.tr("resetToFullImage")
                        Layout.preferredWidth: 1
                        onClicked: root.state.resetMotionToFullImage()
                    }
                }
                StreamSettingsDivider { }
                StreamSettingsSwitchTile {
                    objectName: "dangerZone"
                    title: root.tr("dangerZone")
                    help: root.tr("dangerZoneHelp")
                    checked: root.state.dangerZoneEnabled
                    onToggled: on => root.state.dangerZoneEnabled = on
                }
                Label {
                    objectName: "dangerZoneCount"
                    textFormat: Text.PlainText
                    text: root.tr("dangerZoneCount").replace("{count}", String(root.state.dangerZoneCount))
                }
                RowLayout {
                    Layout.fillWidth: true
                    StreamSettingsActionButton {
                        objectName: "adjustDangerZones"
                        iconName: "grid_zones"
                        text: root.tr("adjustDangerZones")
                        working: root.state.busy
                        enabled: !root.state.busy
                        Layout.preferredWidth: 1
                        onClicked: root.state.openDangerZoneEditor()
                    }
                    StreamSettingsActionButton {
                        objectName: "clearDangerZones"
                        drawnIcon: "delete"
                        text: root.tr("clearDangerZones")
                        enabled: root.state.dangerZoneCount > 0
                        Layout.preferredWidth: 1
                        onClicked: root.state.clearDangerZones()
                    }
                }
            }
            ListView {
                objectName: "page_statistics"
                anchors.fill: parent
                visible: pages.currentKey === "statistics"
                clip: true
                model: root.state.statistics
                delegate: ColumnLayout {
                    id: row
                    required property string label
                    required property string value
                    required property bool startsGroup
                    width: ListView.view.width
                    spacing: 0
                    StreamSettingsDivider { visible: row.startsGroup }
                    RowLayout {
                        Layout.fillWidth: true
                        Layout.topMargin: 6
                        Layout.bottomMargin: 6
                        Label { textFormat: Text.PlainText; text: row.label; Layout.fillWidth: true }
                        Label { textFormat: Text.PlainText; text: row.value; font.bold: true }
                    }
                }
            }
        }

        Label {
            objectName: "saveError"
            textFormat: Text.PlainText
            visible: root.state.errorText.length > 0
            text: root.texts ? root.texts.labelled("streamSettings", root.state.errorText, root.texts.language)
                            : root.state.errorText
            color: "#B3261E"
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            StreamSettingsActionButton {
                objectName: "resetButton"
                iconName: "refresh"
                text: root.tr("reset")
                Layout.preferredWidth: 1
                onClicked: root.state.reset()
            }
            StreamSettingsActionButton {
                objectName: "applyButton"
                iconName: "check"
                text: root.tr("apply")
                working: root.state.applying
                enabled: !root.state.applying
                highlighted: true
                Layout.preferredWidth: 1
                onClicked: root.state.apply()
            }
        }
    }

    // The editor pages, over the whole window. Leaving one other than by its Apply changes nothing.
    Popup {
        id: editorPopup
        objectName: "editorPopup"
        property string editor
        property bool accepted: false
        parent: Overlay.overlay
        x: 0
        y: 0
        width: parent ? parent.width : 0
        height: parent ? parent.height : 0
        padding: 0
        modal: true
        focus: true
        closePolicy: Popup.CloseOnEscape
        background: Rectangle { color: "black" }

        function show(kind) {
            editor = kind
            accepted = false
            const motion = kind === "motionArea"
            editorLoader.setSource(motion ? "MotionAreaEditorPage.qml" : "DangerZoneEditorPage.qml",
                                   { editor: motion ? root.state.motionAreaEditor : root.state.dangerZoneEditor,
                                     texts: root.texts })
            open()
        }

        onClosed: {
            editorLoader.source = ""
            if (accepted)
                root.state.acceptEditor()
            else
                root.state.closeEditor()
        }

        Loader {
            id: editorLoader
            objectName: "editorLoader"
            anchors.fill: parent
        }

        Connections {
            target: editorLoader.item
            ignoreUnknownSignals: true
            function onApplied() {
                editorPopup.accepted = true
                editorPopup.close()
            }
            function onClosed() { editorPopup.close() }
        }
    }
}
