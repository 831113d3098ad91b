import QtQuick
import Velmora.Features

// A bassinet with a sleeping baby under a blanket and a bottle beside it, breathing gently, with a large and a
// small "z" that rise and fade: the picture of an empty camera list. The swing runs 1800 ms forth and back
// while `running` and someone is at the window (DecorativeMotion), and stops with the view; stopped, it ends its
// breath first.
Canvas {
    id: root

    property bool compact: false
    property bool running: true
    property real breath

    implicitWidth: compact ? 120 : 180
    implicitHeight: compact ? 96 : 144

    SequentialAnimation on breath {
        running: root.running && DecorativeMotion.running
        alwaysRunToEnd: true
        loops: Animation.Infinite
        NumberAnimation { from: 0; to: 1; duration: 1800; easing.type: Easing.InOutSine }
        NumberAnimation { from: 1; to: 0; duration: 1800; easing.type: Easing.InOutSine }
    }
    onBreathChanged: requestPaint()

    onPaint: {
        const ctx = getContext("2d")
        const w = width
        const h = height
        ctx.reset()
        const s = w / 180 // drawn on a 180 x 144 grid
        ctx.scale(s, s)

        // Bassinet: a rounded basket on two legs.
        ctx.fillStyle = Theme.withOpacity(Theme.primary, 0.16)
        ctx.beginPath()
        ctx.moveTo(22, 74)
        ctx.lineTo(158, 74)
        ctx.quadraticCurveTo(154, 116, 110, 118)
        ctx.lineTo(70, 118)
        ctx.quadraticCurveTo(26, 116, 22, 74)
        ctx.fill()
        ctx.strokeStyle = Theme.primary
        ctx.lineWidth = 3
        ctx.stroke()
        ctx.beginPath()
        ctx.moveTo(58, 118); ctx.lineTo(48, 138)
        ctx.moveTo(122, 118); ctx.lineTo(132, 138)
        ctx.stroke()

        // The baby's head on a pillow, eyes closed.
        ctx.fillStyle = Theme.primaryContainer
        ctx.beginPath()
        ctx.ellipse(34, 52, 40, 22)
        ctx.fill()
        ctx.fillStyle = "#F6D7C3"
        ctx.beginPath()
        ctx.arc(58, 60, 17, 0, 2 * Math.PI)
        ctx.fill()
        ctx.strokeStyle = Theme.surfaceForeground
        ctx.lineWidth = 1.8
        ctx.beginPath()
        ctx.arc(52, 60, 3.5, 0.15 * Math.PI, 0.85 * Math.PI)
        ctx.moveTo(67.5, 60.8)
        ctx.arc(64, 60, 3.5, 0.15 * Math.PI, 0.85 * Math.PI)
        ctx.stroke()

        // The blanket rises and falls with each breath.
        const lift = 3 * root.breath
        ctx.fillStyle = Theme.primary
        ctx.beginPath()
        ctx.moveTo(72, 76)
        ctx.quadraticCurveTo(108, 58 - lift, 146, 72)
        ctx.lineTo(146, 80)
        ctx.lineTo(72, 80)
        ctx.closePath()
        ctx.fill()

        // A small feeding bottle beside the bassinet.
        ctx.fillStyle = Theme.secondaryContainer
        ctx.fillRect(162, 100, 12, 26)
        ctx.fillStyle = Theme.secondary
        ctx.fillRect(164, 94, 8, 6)
        ctx.beginPath()
        ctx.arc(168, 92, 3, 0, 2 * Math.PI)
        ctx.fill()

        // Z and z, rising and fading out of step.
        ctx.fillStyle = Theme.withOpacity(Theme.tertiary, 0.35 + 0.65 * (1 - root.breath))
        ctx.font = "bold 26px sans-serif"
        ctx.fillText("Z", 96, 40 - 8 * root.breath)
        ctx.fillStyle = Theme.withOpacity(Theme.tertiary, 0.35 + 0.65 * root.breath)
        ctx.font = "bold 16px sans-serif"
        ctx.fillText("z", 122, 24 - 6 * (1 - root.breath))
    }
}
