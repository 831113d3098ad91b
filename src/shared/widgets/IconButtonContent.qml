import QtQuick
import QtQuick.Controls
import Velmora.Features

// A button's content with an icon in front of its label, centred, for buttons that carry both.
Item {
    id: root
    required property string icon
    required property string text
    required property color color
    property font font

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 8
        SvgPicture {
            anchors.verticalCenter: parent.verticalCenter
            width: 18
            height: 18
            source: ":/assets/icons/" + root.icon + ".svg"
            color: root.color
        }
        Label {
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            text: root.text
            font: root.font
            color: root.color
        }
    }
}
