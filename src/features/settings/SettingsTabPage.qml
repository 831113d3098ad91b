import QtQuick
import QtQuick.Controls

// One tab of the settings page: a vertically scrolling column of sections, centred and kept readable on wide
// windows.
ScrollView {
    id: root
    default property alias content: column.data

    contentWidth: availableWidth
    clip: true
    Column {
        id: column
        x: (root.availableWidth - width) / 2
        width: Math.min(root.availableWidth - 32, 720)
        topPadding: 16
        bottomPadding: 24
        spacing: 12
    }
}
