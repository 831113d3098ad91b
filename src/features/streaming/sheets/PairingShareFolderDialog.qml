import QtQuick
import QtQuick.Dialogs
import Velmora.Features

// Where a pairing share saves its QR image: asks for a folder whenever the share wants one. The camera screen
// keeps one for its share control; the pairing sheet has its own while it is shown, so the screen's should be
// disabled meanwhile.
FolderDialog {
    id: root

    required property PairingShare share
    property bool enabled: true

    // The share has ended: where the image and the text went, for a snack bar.
    signal shared(string message)

    onAccepted: root.share.saveTo(root.selectedFolder)
    onRejected: root.share.cancel()

    property Connections _connections: Connections {
        target: root.share
        enabled: root.enabled
        function onFolderWanted(fileName) { root.open() }
        function onShared(message, savedPath) { root.shared(message) }
    }
}
