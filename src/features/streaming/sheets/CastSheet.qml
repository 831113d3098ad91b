pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Features

// The casting sheet: the casting targets on the network with what each plays, a pick of several, one result per
// target after a cast, the stream's web link to copy, and a stop button while a Cast session is open.
BottomSheet {
    id: root

    required property CastSheetState sheet
    property AppTexts texts

    function tr(key) { return root.texts ? root.texts.t(key, root.texts.language) : key }

    height: parent ? parent.height * 0.86 : 600
    leftPadding: 18
    rightPadding: 18
    bottomPadding: 18
    topPadding: 12
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onClosed: sheet.dismiss()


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
        // A plain surface: the style's elevated one needs a hardware scene graph.
        background: Rectangle {
            color: "white"
            radius: 4
        }
        // As tall as the results need, up to the window; the list scrolls beyond.
        height: Math.min(parent ? parent.height - 48 : 600,
            implicitHeaderHeight + implicitFooterHeight + topPadding + bottomPadding + spacing + resultList.contentHeight)

        ListView {
            id: resultList
            anchors.fill: parent
            clip: true
            spacing: 8
            model: resultsDialog.results
            ScrollIndicator.vertical: ScrollIndicator {}
            delegate: RowLayout {
                id: result
                objectName: "castResultRow"
                required property var modelData
                width: ListView.view.width
                spacing: 12
                SheetIcon {
                    Layout.alignment: Qt.AlignTop
                    name: result.modelData.success ? "check_circle" : "info"
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label { textFormat: Text.PlainText; text: result.modelData.name; font.weight: Font.DemiBold; Layout.fillWidth: true; elide: Text.ElideRight }
                    Label { textFormat: Text.PlainText; text: result.modelData.message; wrapMode: Text.Wrap; Layout.fillWidth: true; color: Theme.surfaceVariantForeground }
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
            SheetIcon {
                objectName: "castHeaderIcon"
                // The connected form while a Cast session is open.
                name: root.sheet.hasOpenSession ? "cast_connected" : "cast"
                size: 28
            }
            Label {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: root.tr("castDevices")
                font.pixelSize: Theme.titleLarge
                wrapMode: Text.WordWrap
            }
            ToolButton {
                objectName: "castRefresh"
                icon.source: "qrc:/assets/icons/refresh.svg"
                enabled: !root.sheet.scanning
                ToolTip.visible: hovered
                ToolTip.text: root.tr("refresh")
                onClicked: root.sheet.scan()
            }
        }
        Label {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            Layout.topMargin: 8
            text: root.tr("castHelp")
            wrapMode: Text.Wrap
        }
        Label {
            objectName: "castReceiverRequired"
            textFormat: Text.PlainText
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
                textFormat: Text.PlainText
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

                    Rectangle {
                        // The divider above every row but the first.
                        visible: row.index > 0
                        anchors.top: parent.top
                        width: parent.width
                        height: 1
                        color: Theme.outlineVariant
                    }

                    RowLayout {
                        id: rowLayout
                        anchors.fill: parent
                        anchors.leftMargin: 8
                        anchors.rightMargin: 8
                        spacing: 12
                        SheetIcon {
                            name: row.modelData.kind === "googleCast" ? "cast"
                                : row.modelData.kind === "airPlay" ? "airplay" : "connected_tv"
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            RowLayout {
                                Layout.fillWidth: true
                                spacing: 8
                                Label {
                                    textFormat: Text.PlainText
                                    Layout.fillWidth: true
                                    text: row.title
                                    font.weight: Font.DemiBold
                                    elide: Text.ElideRight
                                }
                                SheetIcon {
                                    name: "volume_up_primary"
                                    size: 18
                                    PlainToolTip {
                                        text: row.modelData.audioTooltip
                                        visible: audioHover.hovered
                                    }
                                    HoverHandler { id: audioHover }
                                }
                                SheetIcon {
                                    Layout.leftMargin: -4
                                    name: row.modelData.video ? "videocam_primary" : "videocam_off_primary"
                                    size: 18
                                    PlainToolTip {
                                        text: row.modelData.videoTooltip
                                        visible: videoHover.hovered
                                    }
                                    HoverHandler { id: videoHover }
                                }
                            }
                            Label {
                                textFormat: Text.PlainText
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
                text: root.sheet.casting ? "" : root.tr("castSelected")
                icon.source: root.sheet.casting ? "" : "qrc:/assets/icons/cast_connected.svg"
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
                text: root.tr("stopCast")
                icon.source: "qrc:/assets/icons/stop.svg"
                onClicked: root.sheet.stopCasting()
            }
            TextButton {
                objectName: "castCopyLink"
                text: root.tr("copyLink")
                icon.source: "qrc:/assets/icons/link.svg"
                onClicked: root.sheet.copyLink()
            }
        }
    }
}
