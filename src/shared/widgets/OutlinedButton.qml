import QtQuick
import Velmora.Features
import QtQuick.Controls

// An outlined button with 8-pixel corners.
Button {
    id: control
    implicitHeight: 48
    font.pixelSize: Theme.bodyMedium
    font.weight: Font.DemiBold
    font.capitalization: Font.MixedCase
    contentItem: Label {
        text: control.text
        font: control.font
        color: Theme.primary
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    background: Rectangle {
        radius: Theme.cornerRadius
        color: control.down ? Theme.withOpacity(Theme.primary, 0.1) : "transparent"
        border.width: 1
        border.color: Theme.outline
    }
}
