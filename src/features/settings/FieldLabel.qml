import QtQuick
import QtQuick.Controls
import Velmora.Features

// The label of a form field, standing above it: unlike a placeholder it stays while the user types. Small, in the
// accent colour, and wrapped where the form is narrow.
Label {
    textFormat: Text.PlainText
    font.pixelSize: 12
    color: Theme.primary
    wrapMode: Text.WordWrap
}
