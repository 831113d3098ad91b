import QtQuick
import Velmora.Features

// The routes in use, as white icons on a dark pill over the preview; the whole pill reacts to a tap (the camera
// opens its routes sheet). `icons` are icon names, one per route that is on, or the broken link for none.
Rectangle {
    id: root
    required property var icons

    signal tapped()

    implicitWidth: row.implicitWidth + 16
    implicitHeight: row.implicitHeight + 12
    radius: height / 2
    color: Qt.rgba(0, 0, 0, 0.54)

    Row {
        id: row
        anchors.centerIn: parent
        Repeater {
            model: root.icons
            Item {
                required property string modelData
                objectName: "routeIcon_" + modelData
                width: 24
                height: 18
                SvgPicture {
                    anchors.centerIn: parent
                    width: 18
                    height: 18
                    source: ":/assets/icons/" + parent.modelData + ".svg"
                    color: "white"
                }
            }
        }
    }

    MouseArea {
        anchors.fill: parent
        onClicked: root.tapped()
    }
}
