import QtQuick
import Velmora.Features

// The tour over the tracker screen: the backdrop with its hole on the step's target and the card. Built again
// when the step or the size changes; it does not follow the user's scrolling.
Item {
    id: root
    objectName: "trackerCoachOverlay"

    required property TrackerTourState tour
    required property AppTexts texts
    required property Item page
    required property var targets // one anchor item (or null) per step

    readonly property Item target: root.tour.step >= 0 ? root.targets[root.tour.step] : null
    readonly property var geometry: root.visible
        ? root.tour.layout(root.targetRect(root.tour.step, root.tour.layoutRevision), width, height) : null

    // The target's bounds here; an empty rectangle at the origin when it is not there or has no area.
    function targetRect(step, revision) {
        const item = step >= 0 ? root.targets[step] : null
        if (!item || !item.visible || item.width <= 0 || item.height <= 0)
            return Qt.rect(0, 0, 0, 0)
        return item.mapToItem(root, 0, 0, item.width, item.height)
    }

    visible: root.tour.overlayShown

    CoachBackdrop {
        anchors.fill: parent
        source: root.page
        hole: root.geometry ? root.geometry.hole : Qt.rect(0, 0, 0, 0)
        outline: root.geometry ? root.geometry.path : ""
        mask: root.tour
    }

    TrackerCoachCard {
        objectName: "trackerCoachCard"
        x: root.geometry ? root.geometry.cardLeft : 0
        y: root.geometry ? root.geometry.cardTop : 0
        width: root.geometry ? root.geometry.cardWidth : 0
        tour: root.tour
        texts: root.texts
    }
}
