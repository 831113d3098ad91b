pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Features

// The FAQ as a page: title, subtitle, the search field, then the questions the search lets through, or a card
// saying that none does. The list stays at most 920 pixels wide, centred, with wider margins on wide windows.
Page {
    id: root
    objectName: "FaqScreen"

    readonly property AppTexts texts: AppShell.texts
    readonly property alias faq: faq
    signal closeRequested()

    function tr(key) { return root.texts.t(key, root.texts.language) }

    FaqScreenState {
        id: faq
        texts: AppShell.texts
    }

    background: Rectangle { color: Theme.background }
    header: ToolBar {
        implicitHeight: 56
        background: Rectangle { color: Theme.appBarBackground }
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 4
            anchors.rightMargin: 16
            ToolButton {
                objectName: "faqBack"
                contentItem: SvgPicture { source: ":/assets/icons/arrow_back.svg"; color: Theme.surfaceForeground }
                implicitWidth: 48
                implicitHeight: 48
                padding: 12
                onClicked: root.closeRequested()
            }
            Label {
                textFormat: Text.PlainText
                text: root.tr("faq")
                font.pixelSize: Theme.titleLarge
                color: Theme.surfaceForeground
                Layout.fillWidth: true
            }
        }
    }

    Flickable {
        id: flick
        objectName: "faqList"
        anchors.fill: parent
        contentHeight: column.implicitHeight + 32
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: column
            objectName: "faqColumn"
            readonly property real margin: faq.sideMargin(flick.width)
            width: Math.min(flick.width - 2 * margin, 920)
            x: (flick.width - width) / 2
            y: 16
            spacing: 12

            Label {
                objectName: "faqTitle"
                textFormat: Text.PlainText
                width: parent.width
                text: root.tr("faqTitle")
                wrapMode: Text.Wrap
                font.pixelSize: Theme.titleLarge + 4
                font.weight: Font.Black
                color: Theme.surfaceForeground
            }
            Label {
                objectName: "faqSubtitle"
                textFormat: Text.PlainText
                width: parent.width
                text: root.tr("faqSubtitle")
                wrapMode: Text.Wrap
                color: Theme.surfaceVariantForeground
            }
            TextField {
                id: search
                objectName: "faqSearch"
                width: parent.width
                leftPadding: 44
                rightPadding: faq.showsClear ? 48 : 12
                placeholderText: root.tr("faqSearchHint")
                text: faq.searchText
                onTextEdited: faq.searchText = text
                SvgPicture {
                    anchors.left: parent.left
                    anchors.leftMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    width: 22
                    height: 22
                    source: ":/assets/icons/search.svg"
                    color: Theme.surfaceVariantForeground
                }
                ToolButton {
                    objectName: "faqClear"
                    visible: faq.showsClear
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    implicitWidth: 44
                    implicitHeight: 44
                    padding: 11
                    contentItem: SvgPicture { source: ":/assets/icons/close.svg"; color: Theme.surfaceVariantForeground }
                    ToolTip.visible: hovered
                    ToolTip.text: root.tr("clearSearch")
                    onClicked: {
                        faq.clear()
                        search.forceActiveFocus()
                    }
                }
            }
            Repeater {
                model: faq.items
                FaqTile {
                    required property int index
                    required property var modelData
                    objectName: "faqTile" + index
                    width: parent ? parent.width : 0
                    visible: faq.shown[index] === true
                    question: modelData.question
                    category: modelData.category
                    answer: modelData.answer
                }
            }
            FaqEmptyState {
                objectName: "faqNoResults"
                width: parent.width
                visible: faq.noResults
                text: root.tr("faqNoResults")
            }
        }
    }
}
