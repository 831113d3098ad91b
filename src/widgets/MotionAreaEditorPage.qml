import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Features

// Full-screen page to draw the motion area on a still picture. `applied` hands the editor's settings back;
// `closed` (back or close) returns nothing.
Page {
    id: root

    required property MotionAreaEditorState editor
    property AppTexts texts
    property bool showInstructions: true

    signal applied()
    signal closed()

    function tr(key) { return root.texts ? root.texts.t(key, root.texts.language) : key }

    title: tr("adjustMotionArea")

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
                id: fullImageButton
                objectName: "fullImage"
                text: root.tr("fullImage")
                contentItem: Row {
                    spacing: 6
                    EditorActionIcon {
                        kind: "fullImage"
                        color: fullImageButton.enabled ? "white" : Qt.rgba(1, 1, 1, 0.4)
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Label {
                        textFormat: Text.PlainText
                        text: fullImageButton.text
                        font.capitalization: Font.AllUppercase
                        font.pixelSize: fullImageButton.font.pixelSize
                        font.weight: fullImageButton.font.weight
                        color: fullImageButton.enabled ? "white" : Qt.rgba(1, 1, 1, 0.4)
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
                onClicked: root.editor.resetToFullImage()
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
        helpText: root.tr("drawMotionAreaHelp")

        MotionRegionPainter {
            objectName: "motionRegionPainter"
            anchors.fill: parent
            editor: root.editor
        }
    }

    Keys.onEscapePressed: root.closed()

    EditorInstructionsDialog {
        id: instructions
        objectName: "instructions"
        title: root.tr("adjustMotionArea")
        helpText: root.tr("drawMotionAreaHelp")
        okText: root.tr("ok")
    }

    Component.onCompleted: if (root.showInstructions) instructionsOpener.start()

    // Opens the instructions once the page is on screen (a popup opened while the page is being built has no window yet).
    Timer { id: instructionsOpener; interval: 0; onTriggered: instructions.open() }
}
