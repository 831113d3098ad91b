import QtQuick
import QtQuick.Controls
import Velmora.Features

// A modal sheet rising from the bottom of the window: full width on a narrow window, at most Theme.sheetMaxWidth
// wide and centred on a wide one (a full-width slab of controls is hard to read across a desktop screen). Its
// height is the owner's.
Popup {
    id: root
    parent: Overlay.overlay
    modal: true
    width: Theme.sheetWidth(parent ? parent.width : 400)
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height - height : 0
    background: Rectangle {
        color: Theme.surface
        radius: 16
    }
}
