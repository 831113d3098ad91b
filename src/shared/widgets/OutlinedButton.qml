import QtQuick
import Velmora.Features
import QtQuick.Controls

// The secondary action button: outlined, 8-pixel corners, sentence case, an optional icon (icon.source).
Button {
    id: control
    implicitHeight: 48
    font.pixelSize: Theme.bodyMedium
    font.weight: Font.DemiBold
    font.capitalization: Font.MixedCase
    contentItem: BrandButtonContent {
        button: control
        color: Theme.primary
    }
    background: Rectangle {
        radius: Theme.cornerRadius
        color: control.down ? Theme.withOpacity(Theme.primary, 0.1) : "transparent"
        border.width: 1
        border.color: Theme.outline
    }
}
