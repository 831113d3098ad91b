pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Features

// The LAN search screen: a spinner while searching, the cameras heard, or the empty state; a tapped camera asks
// for its code, and the QR scanner can be opened from that dialog.
Page {
    id: root
    objectName: "LocalStreamSearchScreen"
    required property LocalStreamSearchScreenState screenState
    required property AppTexts texts
    signal backRequested()

    function showPrompt() {
        const prompt = root.screenState.prompt
        if (!prompt)
            return
        if (prompt.phase === PairingCodePrompt.Dialog)
            codeDialog.createObject(root, { prompt: prompt })
        else if (prompt.phase === PairingCodePrompt.Scanner)
            scanner.createObject(root, { prompt: prompt })
    }

    Component.onCompleted: root.screenState.search()
    Connections {
        target: root.screenState
        function onPromptChanged() { root.showPrompt() }
        function onSnackRequested(text) { snack.show(text) }
    }
    Connections {
        target: root.screenState.prompt
        function onPhaseChanged() { root.showPrompt() }
    }

    background: Rectangle { color: Theme.background }
    header: ToolBar {
        implicitHeight: 64
        background: Rectangle { color: Theme.appBarBackground }
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 4
            anchors.rightMargin: 4
            ToolButton {
                objectName: "localSearchBack"
                icon.source: "qrc:/assets/icons/arrow_back.svg"
                onClicked: root.backRequested()
            }
            Label {
                textFormat: Text.PlainText
                text: root.texts.t("searchLocalStreams", root.texts.language)
                font.pixelSize: Theme.titleLarge
                color: Theme.surfaceForeground
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            ToolButton {
                objectName: "localSearchRefresh"
                icon.source: "qrc:/assets/icons/refresh.svg"
                enabled: !root.screenState.searching
                onClicked: root.screenState.search()
                ToolTip.visible: hovered
                ToolTip.text: root.texts.t("refresh", root.texts.language)
            }
        }
    }

    ColumnLayout {
        objectName: "localSearchSpinner"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 480)
        visible: root.screenState.searching
        spacing: 16
        BusyIndicator {
            running: parent.visible
            Layout.alignment: Qt.AlignHCenter
        }
        Label {
            textFormat: Text.PlainText
            text: root.texts.t("searchingLocalStreams", root.texts.language)
            color: Theme.surfaceVariantForeground
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }

    ColumnLayout {
        objectName: "localSearchEmpty"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 480)
        visible: !root.screenState.searching && root.screenState.cameras.length === 0
        spacing: 16
        SheetIcon {
            name: "wifi_find"
            size: 72
            opacity: 0.6
            Layout.alignment: Qt.AlignHCenter
        }
        Label {
            textFormat: Text.PlainText
            text: root.texts.t("noLocalStreams", root.texts.language)
            color: Theme.surfaceForeground
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        OutlinedButton {
            objectName: "localSearchAgain"
            icon.source: "qrc:/assets/icons/search.svg"
            text: root.texts.t("searchAgain", root.texts.language)
            onClicked: root.screenState.search()
            Layout.alignment: Qt.AlignHCenter
        }
    }

    ListView {
        objectName: "localSearchList"
        anchors.fill: parent
        visible: !root.screenState.searching && root.screenState.cameras.length > 0
        clip: true
        model: root.screenState.cameras
        delegate: ItemDelegate {
            id: row
            required property var modelData
            required property int index
            objectName: "localSearchRow" + index
            width: ListView.view.width
            padding: 16
            onClicked: root.screenState.selectStream(index)
            contentItem: RowLayout {
                spacing: 16
                Rectangle {
                    implicitWidth: 40
                    implicitHeight: 40
                    radius: 20
                    color: Theme.primaryContainer
                    SheetIcon { anchors.centerIn: parent; name: "videocam"; size: 22 }
                }
                ColumnLayout {
                    spacing: 2
                    Layout.fillWidth: true
                    Label {
                        textFormat: Text.PlainText
                        text: row.modelData.name
                        font.pixelSize: Theme.titleMedium
                        color: Theme.surfaceForeground
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }
                    Label {
                        objectName: "localSearchRowServer"
                        textFormat: Text.PlainText
                        visible: row.modelData.serverHttp.length > 0
                        text: row.modelData.serverHttp
                        color: Theme.surfaceVariantForeground
                        elide: Text.ElideMiddle
                        Layout.fillWidth: true
                    }
                    Label {
                        objectName: "localSearchRowStream"
                        textFormat: Text.PlainText
                        visible: row.modelData.streamId.length > 0
                        text: row.modelData.streamId
                        color: Theme.surfaceVariantForeground
                        elide: Text.ElideMiddle
                        Layout.fillWidth: true
                    }
                }
                SheetIcon { name: "chevron_right"; size: 24 }
            }
            Rectangle {
                visible: row.index < root.screenState.cameras.length - 1
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: 1
                color: Theme.outlineVariant
            }
        }
    }

    Component {
        id: codeDialog
        PairingCodeDialog { texts: root.texts }
    }
    Component {
        id: scanner
        Popup {
            id: scannerPopup
            required property PairingCodePrompt prompt
            objectName: "localSearchScanner"
            parent: Overlay.overlay
            width: parent ? parent.width : 0
            height: parent ? parent.height : 0
            padding: 0
            modal: true
            visible: true
            closePolicy: Popup.CloseOnEscape
            QrScannerScreen {
                anchors.fill: parent
                texts: root.texts
                onBackRequested: scannerPopup.close()
            }
            // The scanner never reads a code in this edition: it closes with nothing, and the dialog comes back.
            onClosed: {
                const asked = prompt
                destroy()
                if (asked)
                    asked.scannerClosed("")
            }
        }
    }

    SnackBar {
        id: snack
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
    }
}
