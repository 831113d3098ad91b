import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Features

// Full-screen page to draw up to 12 square danger zones on a still picture; a tap removes the zone under it.
// `applied` hands the editor's zones back; `closed` (back or close) returns nothing.
Page {
    id: root

    required property DangerZoneEditorState editor
    property AppTexts texts
    property bool showInstructions: true

    signal applied()
    signal closed()

    function tr(key) { return root.texts ? root.texts.t(key, root.texts.language) : key }

    title: tr("adjustDangerZones")

    header: ToolBar {
        RowLayout {
            anchors.fill: parent
            ToolButton {
                objectName: "closeEditor"
                icon.source: "qrc:/assets/icons/arrow_back.svg"
                onClicked: root.closed()
            }
            Label {
                textFormat: Text.PlainText
                text: root.title
                elide: Text.ElideRight
                font.bold: true
                Layout.fillWidth: true
            }
            ToolButton {
                id: clearButton
                objectName: "clearZones"
                text: root.tr("clear")
                contentItem: Row {
                    spacing: 6
                    EditorActionIcon {
                        kind: "delete"
                        color: clearButton.enabled ? "white" : Qt.rgba(1, 1, 1, 0.4)
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Label {
                        textFormat: Text.PlainText
                        text: clearButton.text
                        font.capitalization: Font.AllUppercase
                        font.pixelSize: clearButton.font.pixelSize
                        font.weight: clearButton.font.weight
                        color: clearButton.enabled ? "white" : Qt.rgba(1, 1, 1, 0.4)
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
                enabled: root.editor.zoneCount > 0
                onClicked: root.editor.clearZones()
            }
            ToolButton {
                objectName: "applyEditor"
                text: root.tr("apply")
                onClicked: root.applied()
            }
        }
    }

    EditorPictureBox {
        anchors.fill: parent
        editor: root.editor
        helpText: root.tr("drawDangerZoneHelp")

        DangerZonePainter {
            objectName: "dangerZonePainter"
            anchors.fill: parent
            editor: root.editor
        }
    }

    Keys.onEscapePressed: root.closed()

    EditorInstructionsDialog {
        id: instructions
        objectName: "instructions"
        title: root.tr("adjustDangerZones")
        helpText: root.tr("drawDangerZoneHelp")
        okText: root.tr("ok")
    }

    Component.onCompleted: if (root.showInstructions) instructionsOpener.start()

    // Opens the instructions once the page is on screen (a popup opened while the page is being built has no window yet).
    Timer { id: instructionsOpener; interval: 0; onTriggered: instructions.open() }
}
