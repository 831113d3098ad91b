import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Features

// The QR scanner screen. This edition has no camera scanner, so it says so and points to manual pairing; going
// back closes it with nothing.
Page {
    id: root
    objectName: "QrScannerScreen"
    required property AppTexts texts
    signal backRequested()
    readonly property string notice: texts.t("scanQr", texts.language)
                                     + " is available on mobile, web and macOS. Use manual pairing on this device."

    background: Rectangle { color: Theme.background }
    header: ToolBar {
        implicitHeight: 64
        background: Rectangle { color: Theme.appBarBackground }
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 4
            ToolButton {
                objectName: "qrScannerBack"
                icon.source: "qrc:/assets/icons/arrow_back.svg"
                onClicked: root.backRequested()
            }
            Label {
                textFormat: Text.PlainText
                text: root.texts.t("scanQr", root.texts.language)
                font.pixelSize: Theme.titleLarge
                color: Theme.surfaceForeground
                Layout.fillWidth: true
            }
        }
    }
    Label {
        objectName: "qrScannerNotice"
        textFormat: Text.PlainText
        anchors.fill: parent
        anchors.margins: 24
        text: root.notice
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: Theme.surfaceForeground
    }
}
