import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Features

// One capture file's row: its thumbnail, its name in at most two lines, its kind, size and date, and its share
// and delete buttons; a tap elsewhere on the row opens the file.
Rectangle {
    id: tile
    objectName: "captureTile"

    required property AppTexts texts
    // The row of the library's model.
    required property string path
    required property url url
    required property string name
    required property bool isVideo
    required property string subtitle
    signal opened()
    signal shareClicked()
    signal deleteClicked()

    implicitHeight: row.implicitHeight + 16
    radius: Theme.cornerRadius
    color: Theme.card
    border.color: Theme.outlineVariant
    border.width: 1

    MouseArea {
        objectName: "captureTileOpen"
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: tile.opened()
    }

    RowLayout {
        id: row
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: 12
        anchors.rightMargin: 4
        spacing: 12
        Item {
            objectName: "captureThumbnail"
            Layout.preferredWidth: 56
            Layout.preferredHeight: 56
            VideoThumbnail {
                anchors.fill: parent
                visible: tile.isVideo
            }
            Rectangle {
                objectName: "pictureThumbnail"
                anchors.fill: parent
                visible: !tile.isVideo
                radius: 6
                color: Theme.withOpacity(Theme.outline, 0.12)
                clip: true
                Image {
                    id: picture
                    objectName: "thumbnailPicture"
                    anchors.fill: parent
                    source: tile.isVideo ? "" : tile.url
                    fillMode: Image.PreserveAspectCrop
                    // Decoded small and off the UI thread: a folder may hold many full-size snapshots.
                    sourceSize.width: 112
                    sourceSize.height: 112
                    asynchronous: true
                    cache: false
                }
                SvgPicture {
                    objectName: "thumbnailBroken"
                    visible: picture.status === Image.Error
                    anchors.centerIn: parent
                    width: 28
                    height: 28
                    source: ":/assets/icons/broken_image.svg"
                    color: Theme.surfaceVariantForeground
                }
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                objectName: "captureName"
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: tile.name
                wrapMode: Text.WrapAnywhere
                maximumLineCount: 2
                elide: Text.ElideRight
                font.pixelSize: Theme.titleMedium
                color: Theme.surfaceForeground
            }
            Label {
                objectName: "captureSubtitle"
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: tile.subtitle
                wrapMode: Text.Wrap
                font.pixelSize: 13
                color: Theme.surfaceVariantForeground
            }
        }
        ToolButton {
            objectName: "captureShare"
            implicitWidth: 44
            implicitHeight: 44
            padding: 11
            contentItem: SvgPicture { source: ":/assets/icons/share.svg"; color: Theme.surfaceVariantForeground }
            ToolTip.visible: hovered
            ToolTip.text: tile.texts.t("share", tile.texts.language)
            onClicked: tile.shareClicked()
        }
        ToolButton {
            objectName: "captureDelete"
            implicitWidth: 44
            implicitHeight: 44
            padding: 11
            contentItem: SvgPicture { source: ":/assets/icons/delete.svg"; color: Theme.surfaceVariantForeground }
            ToolTip.visible: hovered
            ToolTip.text: tile.texts.t("delete", tile.texts.language)
            onClicked: tile.deleteClicked()
        }
    }
}
