pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import Qt5Compat.GraphicalEffects
import Velmora.Features

// A coach overlay's backdrop: the page behind it blurred and veiled in the surface colour, except for a rounded
// hole around the target, which a ring marks. Clicks on the backdrop stop here and do nothing; in the hole they
// reach the page. `outline` is the odd-even path of the whole area with the hole; `mask` answers contains(point)
// with true on the backdrop; without one the backdrop takes every click.
Item {
    id: root

    required property Item source
    property rect hole
    property real radius: 22
    property string outline
    property QtObject mask
    property real blurSigma: 3
    property real veilOpacity: 0.58
    // No ring and no glow around an empty hole (a target that is not laid out).
    readonly property bool framed: hole.width > 0 && hole.height > 0

    Shape {
        id: holeShape
        anchors.fill: parent
        visible: false
        ShapePath {
            fillRule: ShapePath.OddEvenFill
            fillColor: "white"
            strokeWidth: -1
            PathSvg { path: root.outline }
        }
    }

    Item {
        objectName: "coachBackdrop"
        anchors.fill: parent
        layer.enabled: true
        layer.effect: OpacityMask { maskSource: holeShape }
        GaussianBlur {
            anchors.fill: parent
            source: root.source
            deviation: root.blurSigma
            radius: 9
            samples: 19
        }
        Rectangle {
            anchors.fill: parent
            color: Theme.withOpacity(Theme.surface, root.veilOpacity)
        }
        // The ring's glow, outside the hole only.
        RectangularGlow {
            visible: root.framed
            x: root.hole.x
            y: root.hole.y
            width: root.hole.width
            height: root.hole.height
            glowRadius: 24
            spread: 0.16
            cornerRadius: root.radius + 24
            color: Theme.withOpacity(Theme.primary, 0.22)
        }
    }

    Rectangle {
        objectName: "coachRing"
        visible: root.framed
        x: root.hole.x
        y: root.hole.y
        width: root.hole.width
        height: root.hole.height
        radius: root.radius
        color: "transparent"
        border.width: 3
        border.color: Theme.primary
    }

    MouseArea {
        objectName: "coachBackdropInput"
        anchors.fill: parent
        containmentMask: root.mask
        acceptedButtons: Qt.AllButtons
        onWheel: wheel => wheel.accepted = true
    }
}
