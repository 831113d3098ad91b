import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Features

// The totals of every day of the stream and role, on a gradient from the primary to the secondary container.
Rectangle {
    id: root

    required property MonitorEventHistoryState history
    required property AppTexts texts

    function tr(key) { return root.texts.t(key, root.texts.language) }

    implicitHeight: row.implicitHeight + 32
    radius: 16
    gradient: Gradient {
        orientation: Gradient.Horizontal
        GradientStop { position: 0; color: Theme.primaryContainer }
        GradientStop { position: 1; color: Theme.secondaryContainer }
    }

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 16
        spacing: 14

        HistoryAvatar {
            icon: "insights"
            tint: Theme.primaryContainerForeground
            fill: Theme.withOpacity(Theme.card, 0.7)
            size: 48
        }
        ColumnLayout {
            spacing: 4
            Layout.fillWidth: true
            Label {
                textFormat: Text.PlainText
                text: root.tr("eventHistoryTitle")
                font.pixelSize: Theme.titleMedium
                font.bold: true
                color: Theme.primaryContainerForeground
                Layout.fillWidth: true
            }
            Label {
                objectName: "historyTotals"
                textFormat: Text.PlainText
                text: root.tr("sound") + ": " + root.history.soundTotal + "  |  " + root.tr("motion") + ": "
                      + root.history.motionTotal
                color: Theme.primaryContainerForeground
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
        }
    }
}
