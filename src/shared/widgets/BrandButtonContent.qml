import QtQuick
import QtQuick.Controls
import Velmora.Features

// The inside of the brand buttons: an optional tinted SVG icon in front of the label, centred; an icon alone when
// the button has no text. The label keeps the button's font (sentence case) and elides only when the button is
// given less than its implicit width.
Item {
    id: root
    required property Button button
    required property color color

    readonly property string iconPath: String(root.button.icon.source).replace(/^qrc:/, ":")
    readonly property bool hasIcon: iconPath.length > 0
    readonly property bool hasText: root.button.text.length > 0

    implicitWidth: (hasIcon ? 18 : 0) + (hasIcon && hasText ? 8 : 0) + (hasText ? label.implicitWidth : 0)
    implicitHeight: Math.max(hasIcon ? 18 : 0, label.implicitHeight)

    Row {
        anchors.centerIn: parent
        width: Math.min(parent.width, root.implicitWidth)
        spacing: 8
        SvgPicture {
            objectName: "buttonIcon"
            visible: root.hasIcon
            anchors.verticalCenter: parent.verticalCenter
            width: 18
            height: 18
            source: root.iconPath
            color: root.color
        }
        Label {
            id: label
            textFormat: Text.PlainText
            visible: root.hasText
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, parent.width - (root.hasIcon ? 26 : 0))
            text: root.button.text
            font: root.button.font
            color: root.color
            elide: Text.ElideRight
        }
    }
}
