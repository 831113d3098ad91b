import QtQuick
import Velmora.Features
import QtQuick.Controls

// A filled button in the primary colour with 8-pixel corners.
Button {
    id: control
    implicitHeight: 48
    font.pixelSize: Theme.bodyMedium
    font.weight: Font.DemiBold
    font.capitalization: Font.MixedCase
    contentItem: Label {
        text: control.text
        font: control.font
        color: Theme.primaryForeground
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    background: Rectangle {
        radius: Theme.cornerRadius
        color: control.down ? Qt.darker(Theme.primary, 1.15) : Theme.primary
        opacity: control.enabled ? 1 : 0.38
    }
}
