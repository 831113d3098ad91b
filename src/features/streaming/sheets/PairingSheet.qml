import QtQuick
import QtQuick.Controls
import Velmora.Features

// The camera's pairing sheet: the branded QR code large enough to scan from another device, and actions for the
// stream details, copying the link and sharing the pairing. Stays open after each action.
BottomSheet {
    id: root

    required property PairingSheetState sheet
    property AppTexts texts

    function tr(key) { return root.texts ? root.texts.t(key, root.texts.language) : key }
    function showSnackBar(text) { snackBar.show(text) }

    height: parent ? parent.height * 0.92 : 600
    leftPadding: 20
    rightPadding: 20
    topPadding: 8
    bottomPadding: 24
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside


    Connections {
        target: root.sheet
        function onSnackBarRequested(text) { root.showSnackBar(text) }
    }
    FileShareFolderDialog {
        share: root.sheet.pairingShare.fileShare
        enabled: root.visible
    }
    Connections {
        target: root.sheet.pairingShare
        enabled: root.visible
        function onShared(message) { root.showSnackBar(message) }
    }

    StreamDetailsDialog {
        id: details
        sheet: root.sheet
        texts: root.texts
    }

    Item {
        anchors.fill: parent
        Label {
            id: title
            objectName: "pairingSheetTitle"
            textFormat: Text.PlainText
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
            text: root.tr("pairingCode")
            font.pixelSize: Theme.titleLarge
            color: Theme.surfaceForeground
        }

        Item {
            id: qrSpace
            anchors.top: title.bottom
            anchors.topMargin: 16
            anchors.bottom: actions.top
            anchors.bottomMargin: 12
            anchors.left: parent.left
            anchors.right: parent.right

            BrandedPairingQr {
                objectName: "pairingSheetQr"
                anchors.centerIn: parent
                content: root.sheet.qrContent
                size: root.sheet.qrSizeFor(qrSpace.width, qrSpace.height)
            }
        }

        Flow {
            id: actions
            anchors.bottom: parent.bottom
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(parent.width, implicitRowWidth)
            spacing: 8
            readonly property real implicitRowWidth: detailsButton.implicitWidth + copyButton.implicitWidth
                + shareButton.implicitWidth + 2 * spacing

            OutlinedButton {
                id: detailsButton
                objectName: "pairingDetails"
                text: root.tr("details")
                icon.source: "qrc:/assets/icons/info.svg"
                onClicked: details.open()
            }
            OutlinedButton {
                id: copyButton
                objectName: "pairingCopyLink"
                icon.source: "qrc:/assets/icons/link.svg"
                ToolTip.visible: hovered && !snackBar.visible // the confirmation takes the tooltip's place
                ToolTip.text: root.tr("copyLink")
                Accessible.name: root.tr("copyLink")
                onClicked: root.sheet.copyLink()
            }
            FilledButton {
                id: shareButton
                objectName: "pairingShare"
                text: root.tr("share")
                icon.source: "qrc:/assets/icons/share.svg"
                onClicked: root.sheet.share()
            }
        }

        SnackBar {
            id: snackBar
            anchors.bottom: actions.top
            anchors.bottomMargin: 8
            anchors.horizontalCenter: parent.horizontalCenter
        }
    }
}
