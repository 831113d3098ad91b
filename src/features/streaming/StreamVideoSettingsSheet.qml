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

    component SwitchTile: ColumnLayout {
        id: tile
        property string title
        property string help
        property bool checked
        signal toggled(bool on)
        Layout.fillWidth: true
        spacing: 0
        RowLayout {
            Layout.fillWidth: true
            Label { text: tile.title; font.pixelSize: 16; Layout.fillWidth: true; wrapMode: Text.WordWrap }
            Switch {
                objectName: "switch"
                checked: tile.checked
                onToggled: tile.toggled(checked)
            }
        }
        Label {
            visible: tile.help.length > 0
            text: tile.help
            opacity: 0.7
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
        }
    }

    component SliderTile: ColumnLayout {
        id: slider
        property string label
        property real from: 0
        property real to: 1
        property real value
        property bool editable: true
        signal moved(real value)
        Layout.fillWidth: true
        spacing: 0
        Label { text: slider.label + "  " + Number(control.value).toFixed(2) }
        Slider {
            id: control
            objectName: "slider"
            Layout.fillWidth: true
            from: slider.from
            to: slider.to
            // A stored value outside the scale sits at its end; it is kept until the slider is moved.
            value: Math.max(slider.from, Math.min(slider.to, slider.value))
            enabled: slider.editable
            onMoved: slider.moved(value)
        }
    }

    component Segments: Flickable {
        id: segments
        property var options: [] // [{ value, text }]
        property var current
        signal chosen(var value)
        Layout.fillWidth: true
        implicitHeight: segmentRow.implicitHeight
        contentWidth: segmentRow.implicitWidth
        clip: true
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        ButtonGroup { id: segmentGroup }
        Row {
            id: segmentRow
            spacing: 0
            Repeater {
                model: segments.options
                Button {
                    id: segment
                    required property var modelData
                    objectName: "segment_" + segment.modelData.value
                    text: segment.modelData.text
                    icon.source: segment.modelData.icon ? "qrc:/assets/icons/" + segment.modelData.icon + ".svg" : ""
                    font.capitalization: Font.MixedCase
                    checkable: true
                    checked: segments.current === segment.modelData.value
                    highlighted: checked
                    flat: !checked
                    ButtonGroup.group: segmentGroup
                    onClicked: segments.chosen(segment.modelData.value)
                }
            }
        }
    }

    component Divider: Rectangle {
        Layout.fillWidth: true
        Layout.topMargin: 8
        Layout.bottomMargin: 8
        implicitHeight: 1
        color: Qt.rgba(0, 0, 0, 0.12)
    }

    // The sample picture, drawn through the same effects as the camera's preview. The viewer's sheet shows it too.
    component Preview: Rectangle {
        id: preview
        property int rotationQuarterTurns: 0
        property bool flipHorizontal: false
        property bool flipVertical: false
        property real brightness: 1
        property real contrast: 1
        property real saturation: 1
        Layout.fillWidth: true
        implicitHeight: 122
        radius: 8
        color: "black"
        clip: true
        StreamVideoEffects {
            objectName: "preview"
            anchors.centerIn: parent
            width: 180
            height: 96
            rotationQuarterTurns: preview.rotationQuarterTurns
            flipHorizontal: preview.flipHorizontal
            flipVertical: preview.flipVertical
            brightness: preview.brightness
            contrast: preview.contrast
            saturation: preview.saturation
            Rectangle {
                anchors.fill: parent
                radius: 8
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: "#2F7D73" }
                    GradientStop { position: 0.55; color: "#7FB6D8" }
                    GradientStop { position: 1; color: "#F2B880" }
                }
                SvgPicture {
                    anchors.centerIn: parent
                    // Off-centre, so a turn or a flip shows at once.
                    anchors.horizontalCenterOffset: -40
                    anchors.verticalCenterOffset: -12
                    width: 44
                    height: 44
                    source: ":/assets/icons/crib.svg"
                    color: "white"
                }
            }
        }
    }

    component ActionButton: Button {
        id: action
        property string iconName // an SVG of assets/icons
        property string drawnIcon // an EditorActionIcon kind, for icons the font lacks
        property bool working: false
        readonly property color labelColor: !action.enabled ? Qt.rgba(0, 0, 0, 0.38)
                                                            : (action.highlighted ? "white" : Theme.primary)
        Layout.fillWidth: true
        contentItem: RowLayout {
            spacing: 6
            BusyIndicator {
                visible: action.working
                running: action.working
                Layout.preferredWidth: 18
                Layout.preferredHeight: 18
            }
            SvgPicture {
                visible: !action.working && action.iconName.length > 0
                source: ":/assets/icons/" + action.iconName + ".svg"
                color: action.labelColor
                Layout.preferredWidth: 18
                Layout.preferredHeight: 18
            }
            EditorActionIcon {
                visible: !action.working && action.drawnIcon.length > 0
                kind: action.drawnIcon
                color: action.labelColor
            }
            Label {
                text: action.text
                color: action.labelColor
                // Two lines before an ellipsis: two actions share a row on a narrow window.
                wrapMode: Text.WordWrap
                maximumLineCount: 2
                elide: Text.ElideRight
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
            }
        }
    }

    component TabPage: ScrollView {
        id: page
        default property alias content: pageColumn.data
        contentWidth: availableWidth
        clip: true
        ColumnLayout {
            id: pageColumn
            width: page.availableWidth
            spacing: 8
        }
    }

    ColumnLayout {
        id: sheetContent
        anchors.fill: parent
        spacing: 8

        Label {
            objectName: "sheetTitle"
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
                        required property string modelData
                        objectName: "tab_" + modelData
                        text: root.tr(modelData)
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
            TabPage {
                objectName: "page_orientation"
                anchors.fill: parent
                visible: pages.currentKey === "orientation"
                Preview {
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
                SwitchTile {
                    objectName: "flipHorizontal"
                    title: root.tr("flipHorizontal")
                    checked: root.state.flipHorizontal
                    onToggled: on => root.state.flipHorizontal = on
                }
                SwitchTile {
                    objectName: "flipVertical"
                    title: root.tr("flipVertical")
                    checked: root.state.flipVertical
                    onToggled: on => root.state.flipVertical = on
                }
            }
            TabPage {
                objectName: "page_monitor"
                anchors.fill: parent
                visible: pages.currentKey === "monitor"
                SwitchTile {
                    objectName: "requireViewerApproval"
                    title: root.tr("requireViewerApproval")
                    help: root.tr("requireViewerApprovalHelp")
                    checked: root.state.requireViewerApproval
                    onToggled: on => root.state.requireViewerApproval = on
                }
                SwitchTile {
                    objectName: "nightMode"
                    title: root.tr("nightMode")
                    help: root.tr("nightModeHelp")
                    checked: root.state.nightMode
                    onToggled: on => root.state.nightMode = on
                }
                Divider { }
                SliderTile {
                    objectName: "soundSensitivity"
                    label: root.tr("soundSensitivity")
                    from: 0.05; to: 0.95
                    value: root.state.soundSensitivity
                    onMoved: v => root.state.soundSensitivity = v
                }
                SliderTile {
                    objectName: "motionSensitivity"
                    label: root.tr("motionSensitivity")
                    from: 0.05; to: 0.95
                    value: root.state.motionSensitivity
                    onMoved: v => root.state.motionSensitivity = v
                }
            }
            TabPage {
                objectName: "page_streaming"
                anchors.fill: parent
                visible: pages.currentKey === "streaming"
                Label { text: root.tr("streamingHelp"); wrapMode: Text.WordWrap; Layout.fillWidth: true; opacity: 0.7 }
                Label { text: root.tr("streamQuality"); font.bold: true; font.pixelSize: Theme.titleMedium }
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
                    text: root.tr(root.state.streamQualityDescriptionKey)
                    font.pixelSize: 12
                    wrapMode: Text.WordWrap
                    Layout.fillWidth: true
                }
                Divider { }
                SwitchTile {
                    objectName: "timeOverlay"
                    title: root.tr("timeOverlay")
                    help: root.tr("timeOverlayHelp")
                    checked: root.state.showTimeOverlay
                    onToggled: on => root.state.showTimeOverlay = on
                }
                SwitchTile {
                    objectName: "qualityOverlay"
                    title: root.tr("qualityOverlay")
                    help: root.tr("qualityOverlayHelp")
                    checked: root.state.showQualityOverlay
                    onToggled: on => root.state.showQualityOverlay = on
                }
            }
            TabPage {
                objectName: "page_advanced"
                anchors.fill: parent
                visible: pages.currentKey === "advanced"
                Preview {
                    rotationQuarterTurns: root.state.rotationQuarterTurns
                    flipHorizontal: root.state.flipHorizontal
                    flipVertical: root.state.flipVertical
                    brightness: root.state.brightness
                    contrast: root.state.contrast
                    saturation: root.state.saturation
                }
                SliderTile {
                    objectName: "brightness"
                    label: root.tr("videoBrightness")
                    from: 0.5; to: 1.5
                    value: root.state.brightness
                    onMoved: v => root.state.brightness = v
                }
                SliderTile {
                    objectName: "contrast"
                    label: root.tr("contrast")
                    from: 0.5; to: 1.5
                    value: root.state.contrast
                    onMoved: v => root.state.contrast = v
                }
                SliderTile {
                    objectName: "saturation"
                    label: root.tr("saturation")
                    from: 0; to: 2
                    value: root.state.saturation
                    onMoved: v => root.state.saturation = v
                }
                Divider { }
                SwitchTile {
                    objectName: "enablePinchZoom"
                    title: root.tr("enablePinchZoom")
                    help: root.tr("pinchZoomHelp")
                    checked: root.state.enablePinchZoom
                    onToggled: on => root.state.enablePinchZoom = on
                }
                SliderTile {
                    objectName: "cameraZoom"
                    label: root.tr("cameraZoom")
                    from: 1; to: 5
                    value: root.state.cameraZoom
                    editable: root.state.enablePinchZoom
                    onMoved: v => root.state.cameraZoom = v
                }
            }
            TabPage {
                objectName: "page_motion"
                anchors.fill: parent
                visible: pages.currentKey === "motion"
                Label { text: root.tr("motionArea"); font.bold: true; font.pixelSize: Theme.titleMedium }
                Label { text: root.tr("motionDetectionHelp"); wrapMode: Text.WordWrap; Layout.fillWidth: true; opacity: 0.7 }
                RowLayout {
                    Layout.fillWidth: true
                    ActionButton {
                        objectName: "adjustArea"
                        iconName: "content_cut"
                        text: root.tr("adjustArea")
                        working: root.state.busy
                        enabled: !root.state.busy
                        Layout.preferredWidth: 1
                        onClicked: root.state.openMotionAreaEditor()
                    }
                    ActionButton {
                        objectName: "resetToFullImage"
                        drawnIcon: "fullImage"
                        text: root.tr("resetToFullImage")
                        Layout.preferredWidth: 1
                        onClicked: root.state.resetMotionToFullImage()
                    }
                }
                Divider { }
                SwitchTile {
                    objectName: "dangerZone"
                    title: root.tr("dangerZone")
                    help: root.tr("dangerZoneHelp")
                    checked: root.state.dangerZoneEnabled
                    onToggled: on => root.state.dangerZoneEnabled = on
                }
                Label {
                    objectName: "dangerZoneCount"
                    text: root.tr("dangerZoneCount").replace("{count}", String(root.state.dangerZoneCount))
                }
                RowLayout {
                    Layout.fillWidth: true
                    ActionButton {
                        objectName: "adjustDangerZones"
                        iconName: "grid_zones"
                        text: root.tr("adjustDangerZones")
                        working: root.state.busy
                        enabled: !root.state.busy
                        Layout.preferredWidth: 1
                        onClicked: root.state.openDangerZoneEditor()
                    }
                    ActionButton {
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
                    Divider { visible: row.startsGroup }
                    RowLayout {
                        Layout.fillWidth: true
                        Layout.topMargin: 6
                        Layout.bottomMargin: 6
                        Label { text: row.label; Layout.fillWidth: true }
                        Label { text: row.value; font.bold: true }
                    }
                }
            }
        }

        Label {
            objectName: "saveError"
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
            ActionButton {
                objectName: "resetButton"
                iconName: "refresh"
                text: root.tr("reset")
                Layout.preferredWidth: 1
                onClicked: root.state.reset()
            }
            ActionButton {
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
