import QtQuick
import QtQuick.Dialogs
import Velmora.Features

// The folder a desktop share saves its file into: asks whenever the share wants one. `shared` carries where the
// file and the text went, for a snack bar; nothing is said of a share that was cancelled or failed. A dialog that
// another one stands in for meanwhile (a sheet's own over its screen's) is disabled.
FolderDialog {
    id: root

    required property FileShare share
    property string copiedText: ""
    property bool enabled: true

    signal shared(string message)

    onAccepted: root.share.saveTo(root.selectedFolder)
    onRejected: root.share.cancel()

    property Connections _connections: Connections {
        target: root.share
        enabled: root.enabled
        function onFolderWanted(fileName) { root.open() }
        function onFinished(id, savedPath, error) {
            if (savedPath !== "")
                root.shared(savedPath + " \u2022 " + root.copiedText)
        }
    }
}
