import QtQuick
import QtQuick.Controls
import Velmora.Features

// A photo thumbnail: the picture cropped to cover the tile when its file existed as the tile was made, else a
// broken-image icon; the file name on a dark strip along the bottom. Compact tiles carry a remove button.
Rectangle {
    id: root
    objectName: "attachmentPreview"

    // A photo row: path, name, url, exists.
    required property var photo
    property bool compact: false
    property bool removable: false

    signal opened()
    signal removeRequested()

    readonly property bool showsPicture: photo.exists && picture.status !== Image.Error
    width: compact ? 72 : 104
    height: width
    radius: Theme.cornerRadius
    color: Theme.withOpacity(Theme.outline, 0.12)
    clip: true

    Image {
        id: picture
        objectName: "attachmentPicture"
        anchors.fill: parent
        visible: root.photo.exists
        source: root.photo.exists ? root.photo.url : ""
        fillMode: Image.PreserveAspectCrop
        // Decoded at the tile's size, off the UI thread: a phone photo is many megapixels.
        sourceSize.width: root.width * 2
        sourceSize.height: root.height * 2
        asynchronous: true
        cache: false
    }
    SvgPicture {
        objectName: "attachmentBroken"
        visible: !root.showsPicture
        anchors.centerIn: parent
        anchors.verticalCenterOffset: -8
        width: root.width * 0.4
        height: width
        source: ":/assets/icons/broken_image.svg"
        color: Theme.surfaceVariantForeground
    }
    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: nameLabel.implicitHeight + 6
        color: "#99000000"
        Label {
            id: nameLabel
            objectName: "attachmentName"
            textFormat: Text.PlainText
            anchors.fill: parent
            anchors.leftMargin: 4
            anchors.rightMargin: 4
            verticalAlignment: Text.AlignVCenter
            text: root.photo.name
            color: "white"
            font.pixelSize: 11
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: root.opened()
    }
    RoundButton {
        objectName: "removeAttachment"
        visible: root.removable
        anchors.top: parent.top
        anchors.right: parent.right
        width: 28
        height: 28
        padding: 4
        icon.source: "qrc:/assets/icons/close.svg"
        icon.width: 14
        icon.height: 14
        onClicked: root.removeRequested()
    }
}
