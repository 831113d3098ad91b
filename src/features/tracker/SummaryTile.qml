import QtQuick
import QtQuick.Controls
import Velmora.Features

// One summary tile: the type's icon, its label and the number of its entries in the period, in a row. Where six
// columns leave a row too narrow for a label (Temperature beside a three-digit count), the grid stacks every tile:
// the icon and the count above, the label below across the tile's width.
Rectangle {
    id: root
    required property var tile // type, label, icon, count
    property bool stacked: false
    // The width the tile takes as a row with nothing cut.
    readonly property real rowWidth: kPadding + icon.width + kSpacing + label.implicitWidth + kSpacing
        + count.implicitWidth + kPadding

    readonly property real kPadding: 12
    readonly property real kSpacing: 8

    implicitHeight: stacked ? kPadding + count.implicitHeight + 2 + label.implicitHeight + kPadding : 56
    radius: Theme.cornerRadius
    color: Theme.card
    border.color: Theme.outlineVariant

    SvgPicture {
        id: icon
        anchors.left: parent.left
        anchors.leftMargin: root.kPadding
        anchors.verticalCenter: root.stacked ? count.verticalCenter : parent.verticalCenter
        width: 20
        height: 20
        source: ":/assets/icons/" + root.tile.icon + ".svg"
        color: Theme.primary
    }
    Label {
        id: label
        objectName: "tileLabel"
        textFormat: Text.PlainText
        anchors.left: root.stacked ? parent.left : icon.right
        anchors.leftMargin: root.stacked ? root.kPadding : root.kSpacing
        anchors.right: root.stacked ? parent.right : count.left
        anchors.rightMargin: root.stacked ? root.kPadding : root.kSpacing
        anchors.verticalCenter: root.stacked ? undefined : parent.verticalCenter
        anchors.bottom: root.stacked ? parent.bottom : undefined
        anchors.bottomMargin: root.kPadding
        text: root.tile.label
        elide: Text.ElideRight
        maximumLineCount: 1
        color: Theme.surfaceVariantForeground
    }
    Label {
        id: count
        objectName: "tileCount"
        textFormat: Text.PlainText
        anchors.right: parent.right
        anchors.rightMargin: root.kPadding
        anchors.verticalCenter: root.stacked ? undefined : parent.verticalCenter
        anchors.top: root.stacked ? parent.top : undefined
        anchors.topMargin: root.kPadding
        text: root.tile.count
        font.pixelSize: Theme.titleLarge
        font.weight: Font.Bold
        color: Theme.surfaceForeground
    }
}
