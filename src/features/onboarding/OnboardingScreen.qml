pragma ComponentBehavior: Bound
import QtQuick
import Velmora.Features
import QtQuick.Layouts
import QtQuick.Controls

// The first-run introduction: four swipeable pages, the page dots, Skip and Next/Start.
Item {
    id: root
    objectName: "OnboardingScreen"

    OnboardingScreenState {
        id: screenState
        appState: AppShell.appState
        texts: AppShell.texts
        onPageRequested: index => pages.currentIndex = index
    }
    property alias screenState: screenState

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 24
        spacing: 16

        SwipeView {
            id: pages
            objectName: "pages"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            onCurrentIndexChanged: screenState.pageIndex = currentIndex
            Component.onCompleted: contentItem.highlightMoveDuration = 240

            // One page per index, bound to its texts: a change of language relabels the pages in place
            // instead of rebuilding them (which would move the view back to the first page).
            Repeater {
                model: screenState.pageCount
                Item {
                    id: page
                    required property int index
                    readonly property var content: screenState.pages[index]
                    ColumnLayout {
                        anchors.centerIn: parent
                        width: parent.width
                        spacing: 16
                        BreathingBrandMark {
                            visible: page.content.brand
                            Layout.alignment: Qt.AlignHCenter
                            size: 124
                        }
                        AnimatedSlideIcon {
                            visible: !page.content.brand
                            Layout.alignment: Qt.AlignHCenter
                            icon: page.content.icon
                        }
                        Label {
                            textFormat: Text.PlainText
                            Layout.fillWidth: true
                            text: page.content.title
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.WordWrap
                            font.pixelSize: Theme.displayLarge
                            font.weight: Font.Normal
                            color: Theme.surfaceForeground
                        }
                        Label {
                            textFormat: Text.PlainText
                            Layout.fillWidth: true
                            text: page.content.body
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.WordWrap
                            font.pixelSize: Theme.titleMedium
                            font.weight: Font.Medium
                            color: Theme.surfaceVariantForeground
                        }
                        BabyAccentRow {
                            visible: page.content.brand
                            Layout.alignment: Qt.AlignHCenter
                            compact: false
                        }
                    }
                }
            }
        }

        Row {
            objectName: "pageDots"
            Layout.alignment: Qt.AlignHCenter
            spacing: 8
            Repeater {
                model: screenState.pageCount
                Rectangle {
                    id: dot
                    required property int index
                    width: 10
                    height: 10
                    radius: 5
                    color: dot.index === screenState.pageIndex ? Theme.primary : Theme.outlineVariant
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            OutlinedButton {
                objectName: "skipButton"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                text: screenState.skipText
                onClicked: screenState.skip()
            }
            FilledButton {
                objectName: "primaryButton"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                text: screenState.primaryText
                onClicked: screenState.advance()
            }
        }
    }
}
