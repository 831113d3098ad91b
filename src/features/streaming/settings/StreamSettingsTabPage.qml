pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// One scrolling page of a settings sheet's tabs; its content is laid out in a column.
ScrollView {
    id: page
    default property alias content: pageColumn.data
    contentWidth: availableWidth
    clip: true
    ColumnLayout {
        id: pageColumn
        width: page.availableWidth
        spacing: 8
    }
}
