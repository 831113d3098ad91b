import QtQuick
import QtQuick.Controls
import Velmora.Features

// The pairing QR code in a small white card; a spinner until the session exists. A tap opens the pairing sheet.
Rectangle {
    id: root

    required property StreamScreenState screenState
    signal tapped()

    width: 74 + 2 * border.width
    height: 74 + 2 * border.width
    radius: 8
    color: "white"
    border.width: 1.5
    border.color: Theme.primary
    clip: true

    BusyIndicator {
        visible: !root.screenState.hasSession
        running: visible
        anchors.centerIn: parent
        width: 22
        height: 22
    }

    Item {
        visible: root.screenState.hasSession
        anchors.centerIn: parent
        width: 74
        height: 74
        clip: true

        QrCodeItem {
            objectName: "pairingQrCode"
            anchors.fill: parent
            text: root.screenState.qrPairingPayload
            errorCorrection: QrCodeItem.Low
            margin: 2
            color: Theme.primary
        }
    }

    TapHandler {
        enabled: root.screenState.hasSession
        onTapped: root.tapped()
    }
}
