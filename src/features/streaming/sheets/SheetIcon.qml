import QtQuick

// One of the sheets' icons, by name, drawn from its SVG at `size`.
Item {
    id: root

    property string name
    property real size: 24

    implicitWidth: size
    implicitHeight: size

    Image {
        anchors.fill: parent
        source: root.name ? "qrc:/assets/icons/" + root.name + ".svg" : ""
        sourceSize.width: Math.ceil(root.size * 2)
        sourceSize.height: Math.ceil(root.size * 2)
        fillMode: Image.PreserveAspectFit
        smooth: true
    }
}
