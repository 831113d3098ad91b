import QtQuick
import Velmora.Features

// A chart area that scrolls sideways and jumps to its right end, where the current slot is: when first shown, at
// every rebuild of the overview (`revision`) and when its series changes (`dataKey`). The jump waits until the
// content has its width; a position the user scrolled to holds only until the next rebuild. Zoom (0.85..3) by
// pinch or Ctrl + wheel.
Item {
    id: root

    property int dataKey
    property string name
    property int revision
    required property TrackerOverviewState overview
    default property alias content: holder.data
    readonly property alias flickable: flick
    property real zoom: 1
    property bool _endWanted: true

    implicitHeight: holder.childrenRect.height * root.zoom
    clip: true

    function requestEnd() {
        root._endWanted = true
        endTimer.restart()
    }
    function _jump() {
        if (!root._endWanted || !root.visible)
            return
        if (flick.contentWidth > flick.width)
            flick.contentX = flick.contentWidth - flick.width
    }
    onDataKeyChanged: requestEnd()
    onRevisionChanged: requestEnd()
    Component.onCompleted: requestEnd()

    // After the current events, when the rebuilt content has its width; dies with the view.
    Timer {
        id: endTimer
        interval: 0
        onTriggered: root._jump()
    }

    Flickable {
        id: flick
        objectName: "autoEndScroll_" + root.name
        anchors.fill: parent
        contentWidth: holder.childrenRect.width * root.zoom
        contentHeight: height
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        onContentWidthChanged: root._jump()
        onWidthChanged: root._jump()
        onMovementStarted: root._endWanted = false

        Item {
            id: holder
            width: childrenRect.width
            height: childrenRect.height
            scale: root.zoom
            transformOrigin: Item.TopLeft
        }
    }

    PinchHandler {
        property real startZoom: 1
        target: null
        onActiveChanged: if (active) startZoom = root.zoom
        onActiveScaleChanged: root.zoom = root.overview.clampZoom(startZoom * activeScale)
    }
    WheelHandler {
        acceptedModifiers: Qt.ControlModifier
        onWheel: event => root.zoom = root.overview.clampZoom(root.zoom * (1 + event.angleDelta.y / 1200))
    }
}
