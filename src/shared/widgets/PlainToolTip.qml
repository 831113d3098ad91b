import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// A tool tip whose text is plain text (Qt's own draws a text that looks like HTML as rich text), for tips that show
// names from outside or texts put together at run time.
ToolTip {
    id: root
    contentItem: Label {
        textFormat: Text.PlainText
        text: root.text
        font: root.font
        wrapMode: Text.Wrap
        color: root.Material.foreground
    }
}
