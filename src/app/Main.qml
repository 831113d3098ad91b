import QtQuick
import QtQuick.Controls

ApplicationWindow {
    id: root
    objectName: "mainWindow"
    width: 420
    height: 760
    visible: true
    title: "Velmora"

    Label {
        anchors.centerIn: parent
        text: "Velmora"
        font.pixelSize: 28
    }
}
