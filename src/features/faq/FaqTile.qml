import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Features

// One question on a flat card: a round question-and-answer mark, the question in bold with its category below,
// and, once opened, the answer. Each tile opens and closes by itself.
Rectangle {
    id: root

    required property string question
    required property string category
    required property string answer
    property bool expanded: false

    implicitHeight: content.implicitHeight + 24
    radius: 12
    color: Theme.card
    border.color: Theme.outlineVariant

    MouseArea {
        objectName: "faqTileHeader"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: header.height + 24
        cursorShape: Qt.PointingHandCursor
        onClicked: root.expanded = !root.expanded
    }

    ColumnLayout {
        id: content
        x: 16
        y: 12
        width: root.width - 32
        spacing: 10
        RowLayout {
            id: header
            Layout.fillWidth: true
            spacing: 14
            Rectangle {
                implicitWidth: 40
                implicitHeight: 40
                radius: 20
                color: Theme.primaryContainer
                SvgPicture {
                    anchors.centerIn: parent
                    width: 22
                    height: 22
                    source: ":/assets/icons/question_answer.svg"
                    color: Theme.primaryContainerForeground
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label {
                    objectName: "faqQuestion"
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    text: root.question
                    wrapMode: Text.Wrap
                    font.pixelSize: Theme.titleMedium
                    font.weight: Font.Bold
                    color: Theme.surfaceForeground
                }
                Label {
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    text: root.category
                    wrapMode: Text.Wrap
                    font.pixelSize: 12
                    color: Theme.surfaceVariantForeground
                }
            }
            SvgPicture {
                implicitWidth: 24
                implicitHeight: 24
                source: ":/assets/icons/chevron_right.svg"
                color: Theme.surfaceVariantForeground
                rotation: root.expanded ? 90 : 0
            }
        }
        Label {
            objectName: "faqAnswer"
            textFormat: Text.PlainText
            visible: root.expanded
            Layout.fillWidth: true
            text: root.answer
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignLeft
            color: Theme.surfaceVariantForeground
        }
    }
}
