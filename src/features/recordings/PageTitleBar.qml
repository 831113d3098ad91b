import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Features

// The title bar of the library's black pages: a white back arrow and a white title.
ToolBar {
    id: root

    property string title
    property string backName
    signal backClicked()

    implicitHeight: 56
    background: Rectangle { color: "black" }
    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 4
        anchors.rightMargin: 16
        ToolButton {
            objectName: root.backName
            implicitWidth: 48
            implicitHeight: 48
            padding: 12
            contentItem: SvgPicture { source: ":/assets/icons/arrow_back.svg"; color: "white" }
            onClicked: root.backClicked()
        }
        Label {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: root.title
            elide: Text.ElideRight
            font.pixelSize: Theme.titleLarge
            color: "white"
        }
    }
}
