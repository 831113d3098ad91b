import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Templates as T

// The text of a button, delegate or menu item as plain text, in the style's colours: Qt's own label draws a text
// that looks like HTML as rich text, and these texts may carry names from outside. Set as the control's
// contentItem; with `accentWhenChecked` (tabs) it takes the accent colour while checked or pressed.
Label {
    id: root
    required property T.AbstractButton control
    property bool accentWhenChecked: false
    textFormat: Text.PlainText
    text: root.control.text
    font: root.control.font
    elide: Text.ElideRight
    verticalAlignment: Text.AlignVCenter
    color: !root.control.enabled ? root.control.Material.hintTextColor
         : root.accentWhenChecked && (root.control.down || root.control.checked) ? root.control.Material.accentColor
         : root.control.Material.foreground
}
