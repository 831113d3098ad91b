import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Features

// After a snapshot: a dark card with the picture, "Snapshot saved" and a share button.
Rectangle {
    id: root
    objectName: "snapshotPreview"

    required property url picture
    required property string savedText
    required property string shareText

    signal shareClicked()

    implicitWidth: Math.min(360, row.implicitWidth + 20)
    implicitHeight: 72
    radius: 14
    color: Qt.rgba(0.08, 0.08, 0.1, 0.92)

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 10
        spacing: 12
        Image {
            objectName: "snapshotPicture"
            Layout.preferredWidth: 72
            Layout.preferredHeight: 52
            source: root.picture
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
            cache: false
            clip: true
        }
        Label {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: root.savedText
            color: "white"
            elide: Text.ElideRight
            font.pixelSize: Theme.bodyMedium
        }
        TextButton {
            objectName: "snapshotShareButton"
            text: root.shareText
            icon.source: "qrc:/assets/icons/share.svg"
            onClicked: root.shareClicked()
        }
    }
}
