import QtQuick
import Velmora.Features
import QtQuick.Controls

// The app's main action button: filled in the primary colour, 8-pixel corners, sentence case, an optional icon
// (icon.source, an SVG tinted to the label's colour). With OutlinedButton and TextButton, the one button family.
Button {
    id: control
    implicitHeight: 48
    font.pixelSize: Theme.bodyMedium
    font.weight: Font.DemiBold
    font.capitalization: Font.MixedCase
    contentItem: BrandButtonContent {
        button: control
        color: Theme.primaryForeground
    }
    background: Rectangle {
        radius: Theme.cornerRadius
        color: control.down ? Qt.darker(Theme.primary, 1.15) : Theme.primary
        opacity: control.enabled ? 1 : 0.38
    }
}
