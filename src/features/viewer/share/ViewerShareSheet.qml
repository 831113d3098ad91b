import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Features

// The viewer's share sheet: a title, the QR code of the camera's share payload (encoded once when the sheet
// opens), the camera's web link as selectable text and the share button. The host calls open() and shows the
// snack bar of `shared`.
BottomSheet {
    id: root
    objectName: "shareSheet"

    required property ViewerShareSheetState sheetState
    property AppTexts texts

    signal shared()

    function tr(key) { return root.texts ? root.texts.t(key, root.texts.language) : key }

    height: Math.min(parent ? parent.height * 0.9 : 640, column.implicitHeight + topPadding + bottomPadding)
    padding: 20
    onAboutToShow: root.sheetState.open()

    Connections {
        target: root.sheetState
        function onShared() { root.shared() }
    }

    Flickable {
        anchors.fill: parent
        contentHeight: column.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: column
            width: parent.width
            spacing: 16

            Label {
                objectName: "shareTitle"
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: root.tr("shareStream")
                font.pixelSize: Theme.titleLarge
                font.weight: Font.DemiBold
                color: Theme.surfaceForeground
                wrapMode: Text.WordWrap
            }
            // A white ground whatever the theme, so that any scanner reads the symbol.
            Rectangle {
                Layout.alignment: Qt.AlignHCenter
                readonly property real side: Math.min(280, column.width)
                Layout.preferredWidth: side
                Layout.preferredHeight: side
                color: "white"
                radius: 8
                QrCodeItem {
                    objectName: "shareQr"
                    anchors.fill: parent
                    text: root.sheetState.payloadText
                    margin: 16
                }
            }
            TextEdit {
                objectName: "shareWebLink"
                Layout.fillWidth: true
                text: root.sheetState.webUrl
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.WrapAnywhere
                horizontalAlignment: TextEdit.AlignHCenter
                color: Theme.surfaceForeground
                font.pixelSize: Theme.bodyMedium
            }
            FilledButton {
                objectName: "shareButton"
                Layout.alignment: Qt.AlignHCenter
                text: root.tr("share")
                icon.source: "qrc:/assets/icons/share.svg"
                onClicked: root.sheetState.share()
            }
        }
    }
}
