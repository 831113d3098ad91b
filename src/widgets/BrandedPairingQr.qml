import QtQuick
import Velmora.Features

// The pairing QR code with the brand mark on a white badge over its centre. The modules are black on a
// transparent ground: the view needs a light surface behind it to scan.
Item {
    id: root

    property string content
    property real size: 240
    // The mark grows with the code but stays between 48 and 92.
    readonly property real markSize: Math.min(92, Math.max(48, size * 0.2))
    readonly property bool valid: qr.valid

    implicitWidth: size
    implicitHeight: size
    width: size
    height: size

    QrCodeItem {
        id: qr
        objectName: "pairingQrCode"
        anchors.fill: parent
        text: root.content
        errorCorrection: QrCodeItem.High
        margin: 10
        color: "black"
    }

    // A soft shadow under the badge: black at 8 %, three pixels down.
    Rectangle {
        anchors.centerIn: badge
        anchors.verticalCenterOffset: 3
        width: badge.width + 4
        height: badge.height + 4
        radius: badge.radius + 2
        color: Qt.rgba(0, 0, 0, 0.08)
    }

    Rectangle {
        id: badge
        objectName: "pairingQrBadge"
        anchors.centerIn: parent
        width: root.markSize * 1.16
        height: width
        radius: root.markSize * 0.28
        color: "white"

        BrandMark {
            anchors.centerIn: parent
            size: root.markSize
            withShadow: false
            withFrame: false
        }
    }
}
