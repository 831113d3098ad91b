import QtQuick
import QtQuick.Controls
import Velmora.Features

// A tonal button of the brand family on a dark controls sheet: an SVG icon and sentence-case text. Four looks:
// "normal" (a light tint), "highlighted" (the primary colour), "muted" (a faint secondary container, faded text)
// and "dimmed" (a faint white, faded text). Every look can be tapped.
Button {
    id: button
    property string iconName // an SVG of assets/icons
    property string label
    property string look: "normal"

    readonly property color foreground: {
        switch (look) {
        case "highlighted": return Theme.primaryForeground
        case "muted": return Theme.withOpacity(Theme.secondaryContainer, 0.6)
        case "dimmed": return Qt.rgba(1, 1, 1, 0.45)
        default: return "white"
        }
    }
    readonly property color fill: {
        switch (look) {
        case "highlighted": return Theme.primary
        case "muted": return Theme.withOpacity(Theme.secondaryContainer, 0.14)
        case "dimmed": return Qt.rgba(1, 1, 1, 0.06)
        default: return Qt.rgba(1, 1, 1, 0.16)
        }
    }

    text: label
    implicitHeight: 40
    leftPadding: 14
    rightPadding: 16
    font.pixelSize: 13
    font.capitalization: Font.MixedCase
    contentItem: IconButtonContent {
        icon: button.iconName
        text: button.label
        color: button.foreground
        font: button.font
    }
    background: Rectangle {
        radius: Theme.cornerRadius
        color: button.fill
        // Pressed and hovered: a white veil over any look.
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: Qt.rgba(1, 1, 1, button.down ? 0.12 : (button.hovered ? 0.06 : 0))
        }
    }
}
