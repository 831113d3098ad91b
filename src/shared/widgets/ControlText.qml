import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// The text of a button, delegate or menu item as plain text, in the style's colours: Qt's own label draws a text
// that looks like HTML as rich text, and these texts may carry names from outside. Set as the control's
// contentItem; `highlightedColor` is used while the control is checked or pressed (tabs).
Label {
    id: root
    required property AbstractButton control
    property color highlightedColor: root.control.Material.foreground
    textFormat: Text.PlainText
    text: root.control.text
    font: root.control.font
    elide: Text.ElideRight
    verticalAlignment: Text.AlignVCenter
    color: !root.control.enabled ? root.control.Material.hintTextColor
         : root.control.down || root.control.checked ? root.highlightedColor : root.control.Material.foreground
}
