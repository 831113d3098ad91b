import QtQuick
import Velmora.Features
import QtQuick.Controls

// The least prominent action (Cancel, Deny, a dialog's side action): primary-coloured text, no outline, sentence
// case, an optional icon (icon.source). Of one family with FilledButton and OutlinedButton.
Button {
    id: control
    implicitHeight: 48
    leftPadding: 12
    rightPadding: 12
    font.pixelSize: Theme.bodyMedium
    font.weight: Font.DemiBold
    font.capitalization: Font.MixedCase
    contentItem: BrandButtonContent {
        button: control
        color: control.enabled ? Theme.primary : Theme.withOpacity(Theme.primary, 0.38)
    }
    background: Rectangle {
        radius: Theme.cornerRadius
        color: control.down ? Theme.withOpacity(Theme.primary, 0.12)
                            : (control.hovered ? Theme.withOpacity(Theme.primary, 0.06) : "transparent")
    }
}
