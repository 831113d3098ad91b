import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Controls.impl
import QtQuick.Templates as T

// A dialog's title as plain text: Qt's own title label draws a title that looks like HTML as rich text, and our
// titles carry names from outside. Looks as the style's title: bold, 16 pixels, on the dialog's colour.
Label {
    id: root
    required property T.Dialog popup
    textFormat: Text.PlainText
    text: root.popup.title
    visible: root.popup.title !== ""
    elide: Label.ElideRight
    padding: 24
    bottomPadding: 0
    font.bold: true
    font.pixelSize: 16
    background: PaddedRectangle {
        radius: 2
        color: root.popup.Material.dialogColor
        bottomPadding: -2
        clip: true
    }
}
