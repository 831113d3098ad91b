import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Features

// A tappable row inside a section: a leading icon, the title with an optional subtitle, then whatever the row
// carries at its end (a chevron, a button).
ItemDelegate {
    id: root
    property string iconName
    property string title
    property string subtitle
    property bool boldTitle: false
    default property alias trailing: trailingRow.data

    Layout.fillWidth: true
    leftPadding: 4
    rightPadding: 4
    // The row is laid over the delegate rather than given as its deferred content, so that its end can be named.
    contentItem: Item {}
    implicitHeight: Math.max(48, rowLayout.implicitHeight + topPadding + bottomPadding)
    RowLayout {
        id: rowLayout
        x: root.leftPadding
        width: root.availableWidth
        anchors.verticalCenter: parent.verticalCenter
        spacing: 16
        SvgPicture {
            visible: root.iconName !== ""
            implicitWidth: 24
            implicitHeight: 24
            source: root.iconName !== "" ? ":/assets/icons/" + root.iconName + ".svg" : ""
            color: Theme.surfaceVariantForeground
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                textFormat: Text.PlainText
                text: root.title
                font.pixelSize: Theme.titleMedium
                font.bold: root.boldTitle
                color: Theme.surfaceForeground
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
            }
            Label {
                textFormat: Text.PlainText
                visible: root.subtitle !== ""
                text: root.subtitle
                color: Theme.surfaceVariantForeground
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
            }
        }
        Row {
            id: trailingRow
            spacing: 4
        }
    }
}
