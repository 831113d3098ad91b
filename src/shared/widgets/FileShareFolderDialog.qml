import QtQuick
import QtQuick.Dialogs
import Velmora.Features

// The folder a desktop share saves its file into: asks whenever the share wants one. `shared` carries where the
// file and the text went, for a snack bar; nothing is said of a share that was cancelled or failed.
FolderDialog {
    id: root

    required property FileShare share
    property string copiedText: ""

    signal shared(string message)

    onAccepted: root.share.saveTo(root.selectedFolder)
    onRejected: root.share.cancel()

    property Connections _connections: Connections {
        target: root.share
        function onFolderWanted(fileName) { root.open() }
        function onFinished(id, savedPath, error) {
            if (savedPath !== "")
                root.shared(savedPath + " \u2022 " + root.copiedText)
        }
    }
}
