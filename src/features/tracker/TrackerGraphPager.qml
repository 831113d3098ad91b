pragma ComponentBehavior: Bound
import QtQuick
import Velmora.Features

// The six charts as pages that the user drags sideways, with a row of dots: the current one wider, in primary.
// The overview holds the page; the pages keep their place while their data changes.
Item {
    id: root

    required property TrackerOverviewState overview
    required property AppTexts texts
    readonly property alias view: pages

    implicitHeight: pages.height + 24

    ListView {
        id: pages
        objectName: "graphPager"
        width: parent.width
        height: 280
        orientation: ListView.Horizontal
        snapMode: ListView.SnapOneItem
        highlightRangeMode: ListView.StrictlyEnforceRange
        highlightMoveDuration: 250
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        model: TrackerOverviewState.PageCount
        currentIndex: 0
        onCurrentIndexChanged: root.overview.graphPage = currentIndex
        // Each page's view is chosen once by its kind; its data follows every rebuild.
        delegate: Loader {
            id: pageLoader
            required property int index
            readonly property var page: root.overview.pages[index]
            readonly property string kind: page ? page.kind : ""
            width: pages.width
            height: pages.height
            onKindChanged: {
                const views = { activity: "TrackerBarChart.qml", line: "MetricLineChart.qml", bars: "MetricBars.qml" }
                pageLoader.setSource(views[kind] || "",
                    { page: pageLoader.page, overview: root.overview, texts: root.texts })
            }
            Component.onCompleted: kindChanged()
            Binding {
                target: pageLoader.item
                property: "page"
                value: pageLoader.page
                when: pageLoader.item !== null
            }
        }
    }

    Row {
        anchors.top: pages.bottom
        anchors.topMargin: 10
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 6
        Repeater {
            model: TrackerOverviewState.PageCount
            Rectangle {
                required property int index
                objectName: "pageDot"
                readonly property bool current: index === root.overview.graphPage
                width: current ? 20 : 8
                height: 8
                radius: 4
                color: current ? Theme.primary : Theme.surfaceContainerHighest
                Behavior on width { NumberAnimation { duration: 180 } }
                Behavior on color { ColorAnimation { duration: 180 } }
            }
        }
    }
}
