pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Velmora.Features

// The works-with tab: where the app runs, a block to share the downloads page, and one card per platform, each
// opening the product site. The page scrolls; the grid grows to hold every card.
Item {
    id: root
    objectName: "WorksWithScreen"

    readonly property AppTexts texts: AppShell.texts
    readonly property alias worksWith: works
    signal snackRequested(string text)

    function tr(key) { return root.texts.t(key, root.texts.language) }

    WorksWithState {
        id: works
        texts: AppShell.texts
        onSnackRequested: text => root.snackRequested(text)
    }

    Flickable {
        id: flick
        objectName: "worksWithPage"
        anchors.fill: parent
        contentHeight: column.implicitHeight + 32
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: column
            x: 16
            y: 16
            width: flick.width - 32
            spacing: 16

            Label {
                objectName: "worksWithBody"
                textFormat: Text.PlainText
                width: parent.width
                text: root.tr("worksWithBody")
                wrapMode: Text.Wrap
                font.pixelSize: Theme.titleMedium + 2
                color: Theme.surfaceVariantForeground
            }
            ShareDownloadsBlock {
                width: parent.width
                texts: root.texts
                onShareRequested: works.share()
            }
            Grid {
                id: grid
                objectName: "platformGrid"
                readonly property real gap: 12
                readonly property real cardWidth: (width - (columns - 1) * gap) / columns
                width: parent.width
                columns: works.columnsFor(width)
                rowSpacing: gap
                columnSpacing: gap
                Repeater {
                    model: works.platforms
                    PlatformCard {
                        required property int index
                        required property var modelData
                        objectName: "platformCard" + index
                        width: grid.cardWidth
                        height: grid.cardWidth / works.cardAspect(grid.columns)
                        name: modelData.name
                        iconName: modelData.icon
                        comingSoon: modelData.comingSoon
                        comingSoonText: root.tr("comingSoon")
                        onClicked: works.openWebsite()
                    }
                }
            }
        }
    }
}
