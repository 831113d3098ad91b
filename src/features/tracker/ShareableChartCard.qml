pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Features

// The frame of every tracker chart: icon, heavy title and share button, the legends, then the chart. The card
// itself is the picture that the share button renders.
Rectangle {
    id: root

    property string title
    property string iconName
    property var legends: []
    // The chart fills the height left in the card; the host then gives the card a fixed height.
    property bool expand: false
    property string shareName: "chart"
    required property FileShare fileShare
    required property AppTexts texts
    default property alias chart: body.data
    readonly property alias sharing: cardShare.sharing

    implicitHeight: column.implicitHeight + 24
    radius: 16
    color: Theme.card
    border.color: Theme.outlineVariant

    ChartCardShare {
        id: cardShare
        fileShare: root.fileShare
    }

    ColumnLayout {
        id: column
        x: 12
        y: 12
        width: root.width - 24
        height: root.expand ? root.height - 24 : implicitHeight
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            SvgPicture {
                Layout.preferredWidth: 20
                Layout.preferredHeight: 20
                source: ":/assets/icons/" + root.iconName + ".svg"
                color: Theme.primary
            }
            Label {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: root.title
                font.pixelSize: Theme.titleMedium
                font.weight: Font.Black
                elide: Text.ElideRight
                color: Theme.surfaceForeground
            }
            ToolButton {
                objectName: "shareChart_" + root.shareName
                Layout.preferredWidth: 36
                Layout.preferredHeight: 36
                enabled: !cardShare.sharing
                icon.source: cardShare.sharing ? "" : "qrc:/assets/icons/share.svg"
                icon.color: Theme.primary
                ToolTip.visible: hovered
                ToolTip.text: root.texts.t("shareGraph", root.texts.language)
                onClicked: cardShare.share(root, root.title)
                BusyIndicator {
                    anchors.centerIn: parent
                    width: 22
                    height: 22
                    running: cardShare.sharing
                    visible: running
                }
            }
        }
        Flow {
            visible: root.legends.length > 0
            Layout.fillWidth: true
            spacing: 12
            Repeater {
                model: root.legends
                ChartLegend {
                    required property var modelData
                    legend: modelData
                }
            }
        }
        Item {
            id: body
            Layout.fillWidth: true
            Layout.fillHeight: root.expand
            // An expanded chart fills what the card leaves it; its own height would loop through the card's.
            implicitHeight: root.expand ? 0 : childrenRect.height
        }
    }
}
