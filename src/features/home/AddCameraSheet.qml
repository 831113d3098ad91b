pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Features

// The add-camera sheet: the QR scan as the main card, then the other ways to pair as tiles.
Popup {
    id: root
    required property PairingQuestion question
    required property AppTexts texts
    objectName: "addCameraSheet"
    parent: Overlay.overlay
    width: Math.min(parent ? parent.width : 640, 640)
    height: parent ? parent.height * 0.75 : 480
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height - height : 0
    modal: true
    visible: true
    padding: 20
    background: Rectangle { color: Theme.surface; radius: 16 }

    // Every option after the main card.
    function tiles() {
        const options = root.question.options
        const list = []
        for (let i = 1; i < options.length; ++i)
            list.push(options[i])
        return list
    }

    onClosed: {
        // This dialog goes first: the question's deletion is queued after it.
        const asked = question
        destroy()
        if (asked)
            asked.release()
    }
    Connections {
        target: root.question
        function onAnswered() { root.close() }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 12
        Label {
            objectName: "addCameraTitle"
            textFormat: Text.PlainText
            text: root.question.title
            font.pixelSize: Theme.titleLarge
            font.bold: true
            color: Theme.surfaceForeground
        }
        Label {
            textFormat: Text.PlainText
            text: root.question.text
            wrapMode: Text.Wrap
            color: Theme.surfaceVariantForeground
            Layout.fillWidth: true
        }
        ItemDelegate {
            id: primary
            objectName: "addCameraOption0"
            readonly property var option: root.question.options[0]
            Layout.fillWidth: true
            padding: 16
            background: Rectangle { color: Theme.primary; radius: 16 }
            onClicked: root.question.choose(0)
            contentItem: RowLayout {
                spacing: 16
                SheetIcon { name: primary.option.icon; size: 40 }
                ColumnLayout {
                    Layout.fillWidth: true
                    Label { textFormat: Text.PlainText; text: primary.option.title; color: Theme.primaryForeground; font.bold: true
                            font.pixelSize: Theme.titleMedium; Layout.fillWidth: true }
                    Label { textFormat: Text.PlainText; text: primary.option.subtitle; color: Theme.primaryForeground; wrapMode: Text.Wrap
                            Layout.fillWidth: true }
                }
                SheetIcon { name: "arrow_forward"; size: 24 }
            }
        }
        ListView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 8
            model: root.tiles()
            delegate: ItemDelegate {
                id: tile
                required property var modelData
                required property int index
                objectName: "addCameraOption" + (index + 1)
                width: ListView.view.width
                padding: 12
                background: Rectangle { color: Theme.primaryContainer; opacity: 0.35; radius: 12 }
                onClicked: root.question.choose(index + 1)
                contentItem: RowLayout {
                    spacing: 16
                    SheetIcon { name: tile.modelData.icon; size: 28 }
                    ColumnLayout {
                        Layout.fillWidth: true
                        Label { textFormat: Text.PlainText; text: tile.modelData.title; font.bold: true; color: Theme.surfaceForeground
                                Layout.fillWidth: true }
                        Label { textFormat: Text.PlainText; text: tile.modelData.subtitle; wrapMode: Text.Wrap
                                color: Theme.surfaceVariantForeground; Layout.fillWidth: true }
                    }
                    SheetIcon { name: "chevron_right"; size: 24 }
                }
            }
        }
    }
}
