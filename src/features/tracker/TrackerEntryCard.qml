pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Features

// One entry as an expandable card. Collapsed: type icon, title, at most three lines of details and the delete
// button. Expanded: the whole details text and the entry's photos.
Rectangle {
    id: root
    objectName: "trackerEntryCard"

    // A row of the screen state's activity log: id, title, details, icon, photos, expanded.
    required property var entry
    required property AppTexts texts
    readonly property bool expanded: entry.expanded

    signal deleteRequested()
    signal expandedToggled()
    signal photoOpened(string path)

    implicitHeight: content.implicitHeight + 24
    radius: Theme.cornerRadius
    color: Theme.card
    border.color: Theme.outlineVariant

    MouseArea {
        objectName: "entryHeader"
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: root.expandedToggled()
    }

    ColumnLayout {
        id: content
        x: 12
        y: 12
        width: parent.width - 24
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            BabyAccentIcon {
                Layout.alignment: Qt.AlignTop
                icon: root.entry.icon
                tint: Theme.primary
                size: 40
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label {
                    objectName: "entryTitle"
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    text: root.entry.title
                    font.pixelSize: Theme.titleMedium
                    font.weight: Font.DemiBold
                    color: Theme.surfaceForeground
                    elide: Text.ElideRight
                }
                Label {
                    objectName: "entryDetails"
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    text: root.entry.details
                    wrapMode: Text.Wrap
                    maximumLineCount: root.expanded ? 1000 : 3
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignLeft
                    color: Theme.surfaceVariantForeground
                    font.pixelSize: Theme.bodyMedium
                }
            }
            ToolButton {
                objectName: "deleteEntry"
                Layout.alignment: Qt.AlignTop
                icon.source: "qrc:/assets/icons/delete.svg"
                icon.color: Theme.surfaceVariantForeground
                ToolTip.visible: hovered
                ToolTip.text: root.texts.t("delete", root.texts.language)
                onClicked: root.deleteRequested()
            }
        }

        Flow {
            objectName: "entryPhotos"
            visible: root.expanded && root.entry.photos.length > 0
            Layout.fillWidth: true
            Layout.leftMargin: 52
            spacing: 8
            Repeater {
                model: root.expanded ? root.entry.photos : []
                AttachmentPreview {
                    required property var modelData
                    photo: modelData
                    onOpened: root.photoOpened(modelData.path)
                }
            }
        }
    }
}
