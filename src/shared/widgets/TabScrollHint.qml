import QtQuick
import Velmora.Features
import QtQuick.Controls

// Wraps a scrollable tab bar and shows a chevron at each edge behind which more tabs are hidden. Stands where a
// tab bar would: its size is the bar's. While the tabs overflow, the bar is inset by the chevrons' width at both
// ends, so a chevron never sits on a tab's text.
Item {
    id: root
    property TabBar tabBar
    readonly property alias canScrollLeft: hints.canScrollLeft
    readonly property alias canScrollRight: hints.canScrollRight

    implicitWidth: tabBar ? tabBar.implicitWidth : 0
    implicitHeight: tabBar ? tabBar.implicitHeight : 0

    TabScrollHintState { id: hints }

    // Measured against this item's width, not the inset bar's, so that insetting cannot change the answer.
    readonly property bool overflows: flickable !== null && flickable.contentWidth > root.width + 0.5
    readonly property real edgeInset: overflows ? 32 : 0

    // The bar's scrolling content (a horizontal ListView in the stock styles).
    readonly property Flickable flickable: tabBar ? tabBar.contentItem as Flickable : null
    onFlickableChanged: updateMetrics()

    // The bar's metrics as it lays out, resizes and scrolls; each change is passed on, never consumed.
    readonly property real scrollOffset: flickable ? flickable.contentX - flickable.originX : 0
    readonly property real maxExtent: flickable ? Math.max(0, flickable.contentWidth - flickable.width) : 0
    readonly property bool horizontal: !flickable || !(flickable instanceof ListView)
                                       || flickable.orientation === ListView.Horizontal
    onScrollOffsetChanged: updateMetrics()
    onMaxExtentChanged: updateMetrics()

    function updateMetrics() {
        if (flickable)
            hints.updateMetrics(horizontal, scrollOffset, maxExtent)
    }

    onTabBarChanged: {
        if (tabBar) {
            tabBar.parent = root
            tabBar.anchors.fill = root
            tabBar.anchors.leftMargin = Qt.binding(() => root.edgeInset)
            tabBar.anchors.rightMargin = Qt.binding(() => root.edgeInset)
        }
        stopSnapping()
        updateMetrics()
    }

    // The stock styles' tab list snaps a tab to its highlight line (48 px from the start in Material) whenever it
    // is laid out anew: at its first layout, on every resize and when the tabs' labels change with the language.
    // Where the first tab is narrower than twice that line, the tab snapped there is the second one, and the first
    // is left scrolled under the left chevron ("General" shown as "neral"). Without snapping a layout moves
    // nothing, and choosing a tab still scrolls it into view. The style sets its list's properties as the bar
    // completes, after the bar was given to this item, so it is done again once this item is complete.
    Component.onCompleted: stopSnapping()
    function stopSnapping() {
        const list = flickable as ListView
        if (!list)
            return
        list.snapMode = ListView.NoSnap
        list.positionViewAtIndex(tabBar.currentIndex, ListView.Contain)
    }

    ScrollEdgeHint {
        objectName: "leftScrollHint"
        anchors.fill: parent
        leftEdge: true
        edgeWidth: root.edgeInset
        visible: hints.canScrollLeft
        z: 1
    }
    ScrollEdgeHint {
        objectName: "rightScrollHint"
        anchors.fill: parent
        leftEdge: false
        edgeWidth: root.edgeInset
        visible: hints.canScrollRight
        z: 1
    }
}
