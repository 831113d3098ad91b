pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Features

// The casting sheet: the casting targets on the network with what each plays, a pick of several, one result per
// target after a cast, the stream's web link to copy, and a stop button while a Cast session is open.
Popup {
    id: root

    required property CastSheetState sheet
    property AppTexts texts

    function tr(key) { return root.texts ? root.texts.t(key, root.texts.language) : key }

    parent: Overlay.overlay
    modal: true
    x: 0
    width: parent ? parent.width : 400
    height: parent ? parent.height * 0.86 : 600
    y: parent ? parent.height - height : 0
    leftPadding: 18
    rightPadding: 18
    bottomPadding: 18
    topPadding: 12
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onClosed: sheet.dismiss()

    background: Rectangle {
        color: Theme.surface
        radius: 16
    }

    Connections {
        target: root.sheet
        function onSnackBarRequested(text) { snackBar.show(text) }
        function onResultsReady(results) {
            resultsDialog.results = results
            resultsDialog.open()
        }
    }

    Dialog {
        id: resultsDialog
        objectName: "castResultsDialog"
        property var results: []
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        title: root.tr("castResults")
        width: Math.min(480, parent ? parent.width - 32 : 480)

        ColumnLayout {
            width: resultsDialog.availableWidth
            spacing: 8
            Repeater {
                model: resultsDialog.results
                delegate: RowLayout {
                    id: result
                    objectName: "castResultRow"
                    required property var modelData
                    readonly property string title: modelData.name
                    readonly property string message: modelData.message
                    Layout.fillWidth: true
                    spacing: 12
                    Label {
                        Layout.alignment: Qt.AlignTop
                        text: result.modelData.success ? "\u2714" : "\u24D8"
                        color: result.modelData.success ? "#23C483" : Theme.primary
                        font.pixelSize: 20
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Label { text: result.modelData.name; font.weight: Font.DemiBold; Layout.fillWidth: true; elide: Text.ElideRight }
                        Label { text: result.modelData.message; wrapMode: Text.Wrap; Layout.fillWidth: true; color: Theme.surfaceVariantForeground }
                    }
                }
            }
        }
        footer: Item {
            implicitHeight: resultsOk.implicitHeight + 16
            FilledButton {
                id: resultsOk
                objectName: "castResultsOk"
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                text: root.tr("ok")
                onClicked: resultsDialog.close()
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            Label {
                objectName: "castHeaderIcon"
                // The connected form while a Cast session is open.
                readonly property bool connected: root.sheet.hasOpenSession
                text: connected ? "\u25A3" : "\u25A1"
                font.pixelSize: 24
                color: Theme.primary
            }
            Label {
                Layout.fillWidth: true
                text: root.tr("castDevices")
                font.pixelSize: Theme.titleLarge
                elide: Text.ElideRight
            }
            ToolButton {
                objectName: "castRefresh"
                text: "\u27F3"
                font.pixelSize: 20
                enabled: !root.sheet.scanning
                ToolTip.visible: hovered
                ToolTip.text: root.tr("refresh")
                onClicked: root.sheet.scan()
            }
        }
        Label {
            Layout.fillWidth: true
            Layout.topMargin: 8
            text: root.tr("castHelp")
            wrapMode: Text.Wrap
        }
        Label {
            objectName: "castReceiverRequired"
            Layout.fillWidth: true
            Layout.topMargin: 8
            visible: !root.sheet.hasConfiguredReceiver
            text: root.tr("castReceiverRequired")
            wrapMode: Text.Wrap
            color: "#B3261E"
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.topMargin: 12

            BusyIndicator {
                anchors.centerIn: parent
                visible: root.sheet.scanning
                running: visible
            }
            Label {
                objectName: "noCastDevices"
                anchors.centerIn: parent
                visible: !root.sheet.scanning && root.sheet.targets.length === 0
                text: root.tr("noCastDevices")
            }
            ListView {
                id: list
                objectName: "castTargets"
                anchors.fill: parent
                clip: true
                visible: !root.sheet.scanning && root.sheet.targets.length > 0
                model: root.sheet.targets
                delegate: ItemDelegate {
                    id: row
                    objectName: "castTargetRow"
                    required property var modelData
                    required property int index
                    readonly property string title: modelData.name
                    readonly property string subtitle: modelData.subtitle
                    readonly property bool picked: modelData.checked
                    width: ListView.view.width
                    implicitHeight: rowLayout.implicitHeight + 16
                    onClicked: root.sheet.toggle(row.modelData.id)

                    RowLayout {
                        id: rowLayout
                        anchors.fill: parent
                        anchors.leftMargin: 8
                        anchors.rightMargin: 8
                        spacing: 12
                        Label {
                            Layout.preferredWidth: 28
                            // cast, AirPlay, connected TV
                            text: row.modelData.kind === "googleCast" ? "\u25A1"
                                : row.modelData.kind === "airPlay" ? "\u25B3" : "\u{1F4FA}"
                            font.pixelSize: 20
                            color: Theme.primary
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            RowLayout {
                                Layout.fillWidth: true
                                spacing: 8
                                Label {
                                    Layout.fillWidth: true
                                    text: row.title
                                    font.weight: Font.DemiBold
                                    elide: Text.ElideRight
                                }
                                Label {
                                    text: "\u{1F50A}"
                                    font.pixelSize: 14
                                    color: Theme.primary
                                    ToolTip.text: row.modelData.audioTooltip
                                    HoverHandler { id: audioHover }
                                    ToolTip.visible: audioHover.hovered
                                }
                                Label {
                                    Layout.leftMargin: -4
                                    text: "\u{1F3A5}"
                                    font.pixelSize: 14
                                    opacity: row.modelData.video ? 1 : 0.38
                                    font.strikeout: !row.modelData.video
                                    ToolTip.text: row.modelData.videoTooltip
                                    HoverHandler { id: videoHover }
                                    ToolTip.visible: videoHover.hovered
                                }
                            }
                            Label {
                                Layout.fillWidth: true
                                text: row.subtitle
                                wrapMode: Text.Wrap
                                font.pixelSize: 12
                                color: Theme.surfaceVariantForeground
                            }
                        }
                        CheckBox {
                            checked: row.picked
                            onClicked: root.sheet.toggle(row.modelData.id)
                        }
                    }
                }
                ScrollIndicator.vertical: ScrollIndicator {}
            }
        }

        SnackBar {
            id: snackBar
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 8
        }

        Flow {
            Layout.fillWidth: true
            Layout.topMargin: 12
            spacing: 8
            layoutDirection: Qt.RightToLeft

            FilledButton {
                objectName: "castSelected"
                enabled: root.sheet.canCast
                text: root.sheet.casting ? "" : root.tr("castSelected") + "  \u25A3"
                BusyIndicator {
                    anchors.centerIn: parent
                    width: 16
                    height: 16
                    visible: root.sheet.casting
                    running: visible
                }
                onClicked: root.sheet.castSelected()
            }
            OutlinedButton {
                objectName: "castStop"
                visible: root.sheet.hasOpenSession
                text: "\u25A0  " + root.tr("stopCast")
                onClicked: root.sheet.stopCasting()
            }
            OutlinedButton {
                objectName: "castCopyLink"
                text: "\u{1F517}  " + root.tr("copyLink")
                onClicked: root.sheet.copyLink()
            }
        }
    }
}
