pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Features

// The dialogs of the watch hand-off: the chooser of watches with the watch app, the no-watch and app-missing
// dialogs (install the app, or type the code on the watch) and the fallback with the pairing code and the web
// link as selectable text. The hand-off says which to show; the host shows its snack bars.
Item {
    id: root

    required property ViewerWatchHandOff handOff
    property AppTexts texts

    function tr(key) { return root.texts ? root.texts.t(key, root.texts.language) : key }

    Connections {
        target: root.handOff
        function onChooseWatchRequested(rows) {
            chooser.rows = rows
            chooser.open()
        }
        function onNoWatchDialogRequested() { noWatch.open() }
        function onInstallDialogRequested(body) {
            appMissing.body = body
            appMissing.open()
        }
        function onFallbackDialogRequested() { fallback.open() }
    }

    component WatchDialog: Dialog {
        parent: Overlay.overlay
        modal: true
        anchors.centerIn: Overlay.overlay
        width: Math.min(420, (Overlay.overlay ? Overlay.overlay.width : 420) - 32)
    }

    // The no-watch and app-missing dialogs: a text, "type the code on the watch" and "install the app".
    component InstallOrCodeDialog: WatchDialog {
        id: dialog
        property alias body: bodyLabel.text
        Label {
            objectName: "dialogText"
            id: bodyLabel
            textFormat: Text.PlainText
            width: dialog.availableWidth
            wrapMode: Text.WordWrap
        }
        // A flow, not a button box: on a narrow window the two long labels go on two lines.
        footer: Flow {
            layoutDirection: Qt.RightToLeft
            padding: 12
            spacing: 8
            FilledButton {
                objectName: "installOnWatch"
                text: root.tr("installOnWatch")
                icon.source: "qrc:/assets/icons/install_mobile.svg"
                onClicked: {
                    root.handOff.installOnWatch()
                    dialog.close()
                }
            }
            TextButton {
                objectName: "enterCodeOnWatch"
                text: root.tr("enterCodeOnWatch")
                onClicked: {
                    dialog.close()
                    fallback.open()
                }
            }
        }
    }

    WatchDialog {
        id: chooser
        objectName: "watchChooser"
        property var rows: []
        title: root.tr("selectWatch")
        onRejected: root.handOff.cancelChoice()
        // A positioner holds the rows: Qt 6.4's layouts can read a delegate the repeater has just freed.
        Column {
            width: parent.width
            Repeater {
                model: chooser.rows
                ItemDelegate {
                    id: row
                    required property var modelData
                    required property int index
                    objectName: "watchRow" + index
                    width: parent ? parent.width : 0
                    contentItem: RowLayout {
                        spacing: 16
                        SvgPicture {
                            Layout.preferredWidth: 24
                            Layout.preferredHeight: 24
                            source: ":/assets/icons/watch.svg"
                            color: Theme.surfaceVariantForeground
                        }
                        ColumnLayout {
                            spacing: 2
                            Layout.fillWidth: true
                            Label { textFormat: Text.PlainText; text: row.modelData.name; font.pixelSize: Theme.titleMedium }
                            Label { textFormat: Text.PlainText; text: row.modelData.detail; color: Theme.surfaceVariantForeground }
                        }
                    }
                    onClicked: {
                        chooser.close()
                        root.handOff.chooseWatch(row.index)
                    }
                }
            }
        }
        footer: DialogButtonBox {
            TextButton {
                objectName: "chooserCancel"
                text: root.tr("cancel")
                onClicked: chooser.reject()
            }
        }
    }

    InstallOrCodeDialog {
        id: noWatch
        objectName: "noWatchDialog"
        title: root.tr("watchUnavailableTitle")
        body: root.tr("watchUnavailableBody")
    }

    InstallOrCodeDialog {
        id: appMissing
        objectName: "watchAppMissingDialog"
        title: root.tr("watchAppMissingTitle")
    }

    WatchDialog {
        id: fallback
        objectName: "watchFallbackDialog"
        title: root.tr("watchFallbackTitle")
        height: Math.min(implicitHeight, (Overlay.overlay ? Overlay.overlay.height : 600) - 32)
        ScrollView {
            anchors.fill: parent
            contentWidth: availableWidth
            ColumnLayout {
                width: parent.width
                spacing: 8
                Label {
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    text: root.tr("watchFallbackBody")
                    wrapMode: Text.WordWrap
                }
                Label {
                    textFormat: Text.PlainText
                    Layout.topMargin: 8
                    text: root.tr("pairingCode")
                    font.pixelSize: Theme.titleMedium
                    font.weight: Font.DemiBold
                }
                TextEdit {
                    objectName: "fallbackCode"
                    Layout.fillWidth: true
                    text: root.handOff.pairingCode
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.WrapAnywhere
                    color: Theme.surfaceForeground
                    font.pixelSize: Theme.bodyMedium
                }
                Label {
                    textFormat: Text.PlainText
                    Layout.topMargin: 8
                    text: root.tr("webLink")
                    font.pixelSize: Theme.titleMedium
                    font.weight: Font.DemiBold
                }
                TextEdit {
                    objectName: "fallbackWebLink"
                    Layout.fillWidth: true
                    text: root.handOff.webUrl
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.WrapAnywhere
                    color: Theme.surfaceForeground
                    font.pixelSize: Theme.bodyMedium
                }
            }
        }
        footer: DialogButtonBox {
            FilledButton {
                objectName: "fallbackOk"
                text: root.tr("ok")
                onClicked: fallback.close()
            }
        }
    }
}
