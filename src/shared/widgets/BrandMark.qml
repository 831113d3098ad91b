import QtQuick
import Velmora.Features

// The product logo at `size`, optionally framed and with a soft shadow. The shadow reaches past the view's box
// without taking layout space.
Item {
    id: root
    property real size: 58
    property bool withShadow: false
    property bool withFrame: false

    implicitWidth: size
    implicitHeight: size
    Accessible.role: Accessible.Graphic
    Accessible.name: "Velmora"

    BrandMarkPainter {
        id: painter
        markSize: root.size
        withShadow: root.withShadow
        withFrame: root.withFrame
        primary: Theme.primary
        primaryContainer: Theme.primaryContainer
        x: -margin
        y: -margin
        width: root.size + 2 * margin
        height: root.size + 2 * margin
    }
}
