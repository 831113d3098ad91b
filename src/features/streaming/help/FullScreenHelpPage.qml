import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Features

// A help page opened as a full-screen dialog over the camera screen: a title bar with its own close action,
// and the page's content below it. Escape closes it too.
Popup {
    id: root
    property string title
    default property alias content: body.data

    parent: Overlay.overlay
    x: 0
    y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    padding: 0
    modal: true
    closePolicy: Popup.CloseOnEscape
    background: Rectangle { color: Theme.background }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        ToolBar {
            Layout.fillWidth: true
            background: Rectangle { color: Theme.appBarBackground }
            RowLayout {
                anchors.fill: parent
                ToolButton {
                    objectName: "closeHelp"
                    contentItem: Item {
                        implicitWidth: 24
                        implicitHeight: 24
                        SvgPicture {
                            anchors.fill: parent
                            source: ":/assets/icons/close.svg"
                            color: Theme.surfaceForeground
                        }
                    }
                    onClicked: root.close()
                }
                Label {
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    text: root.title
                    elide: Text.ElideRight
                    font.pixelSize: Theme.titleLarge
                    color: Theme.surfaceForeground
                }
            }
        }
        Item {
            id: body
            Layout.fillWidth: true
            Layout.fillHeight: true
        }
    }
}
