import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmora.Features

// The tour's card: "n / 4", the step's title and text, Skip and Next (Done on the last step).
Pane {
    id: root

    required property TrackerTourState tour
    required property AppTexts texts

    function tr(key) { return root.texts.t(key, root.texts.language) }

    padding: 18
    Material.elevation: 10
    background: Rectangle {
        radius: 20
        color: Theme.card
        border.color: Theme.outlineVariant
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 8
        Label {
            objectName: "coachCounter"
            textFormat: Text.PlainText
            text: root.tour.counter
            font.pixelSize: 12
            font.weight: Font.Bold
            color: Theme.primary
        }
        Label {
            objectName: "coachTitle"
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: root.tour.title
            font.pixelSize: Theme.titleLarge
            font.weight: Font.Bold
            wrapMode: Text.Wrap
            color: Theme.surfaceForeground
        }
        Label {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: root.tour.body
            wrapMode: Text.Wrap
            color: Theme.surfaceVariantForeground
        }
        RowLayout {
            Layout.fillWidth: true
            TextButton {
                objectName: "coachSkip"
                text: root.tr("skip")
                onClicked: root.tour.finish()
            }
            Item { Layout.fillWidth: true }
            FilledButton {
                objectName: "coachNext"
                text: root.tour.lastStep ? root.tr("done") : root.tr("next")
                onClicked: root.tour.next()
            }
        }
    }
}
