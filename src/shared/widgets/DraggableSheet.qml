pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Features

// A dark translucent sheet at the bottom of a page with a grab handle: it starts at `fraction` of the page,
// moves between the first and last of `snapFractions` and settles at the nearest of them when let go. Its
// content (the default property, laid out in a column under the handle) scrolls once the sheet is fully up.
Rectangle {
    id: root
    objectName: "controlsSheet"

    required property real pageHeight
    required property list<real> snapFractions
    property real fraction: snapFractions[1]
    property real dragStartFraction: fraction
    default property alias content: column.data

    readonly property real lowest: snapFractions[0]
    readonly property real highest: snapFractions[snapFractions.length - 1]

    function snapTo(value) {
        let best = snapFractions[0]
        for (const candidate of snapFractions) {
            if (Math.abs(candidate - value) < Math.abs(best - value))
                best = candidate
        }
        fraction = best
    }

    height: pageHeight * fraction
    color: "#D9000000"
    radius: 8
    // Only the top corners are rounded: a square strip covers the bottom ones.
    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: Math.min(root.height, 8)
        color: root.color
    }

    Behavior on fraction {
        enabled: !drag.active
        NumberAnimation { duration: 180; easing.type: Easing.OutCubic }
    }

    DragHandler {
        id: drag
        objectName: "sheetDrag"
        target: null
        xAxis.enabled: false
        onActiveChanged: {
            if (active)
                root.dragStartFraction = root.fraction
            else
                root.snapTo(root.fraction)
        }
        onTranslationChanged: {
            if (!active || root.pageHeight <= 0)
                return
            const wanted = root.dragStartFraction - translation.y / root.pageHeight
            root.fraction = Math.max(root.lowest, Math.min(root.highest, wanted))
        }
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.topMargin: 8
        clip: true
        contentHeight: column.implicitHeight + 18
        boundsBehavior: Flickable.StopAtBounds
        // Dragging moves the sheet until it is fully up; after that the content scrolls. Below that, content
        // that does not fit shows a scroll bar, which (like the mouse wheel) scrolls it at any height.
        interactive: root.fraction >= root.highest && contentHeight > height
        ScrollBar.vertical: ScrollBar {
            objectName: "controlsScrollBar"
            policy: scroller.contentHeight > scroller.height + 1 ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
        }
        WheelHandler {
            enabled: scroller.contentHeight > scroller.height
            orientation: Qt.Vertical
            onWheel: (event) => {
                const limit = scroller.contentHeight - scroller.height
                scroller.contentY = Math.max(0, Math.min(limit, scroller.contentY - event.angleDelta.y / 2))
            }
        }

        ColumnLayout {
            id: column
            width: scroller.width
            spacing: 0

            Rectangle {
                objectName: "grabHandle"
                Layout.alignment: Qt.AlignHCenter
                width: 54
                height: 5
                radius: 2.5
                color: Qt.rgba(1, 1, 1, 0.54)
            }
            Item { implicitHeight: 12 }
        }
    }
}
