pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Features

// The route choice of a pairing with several routes: a tap picks one; an outside tap or Escape picks none.
Dialog {
    id: root
    required property PairingQuestion question
    objectName: "routeChoiceDialog"
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 48 : 400, 480)
    modal: true
    visible: true
    title: question.title
    header: DialogTitle { popup: root }
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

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
        spacing: 8
        Label { textFormat: Text.PlainText; text: root.question.text; wrapMode: Text.Wrap; Layout.fillWidth: true }
        // A positioner holds the repeated items: Qt 6.4's layouts can read a delegate the repeater has just freed.
        Column {
            Layout.fillWidth: true
            spacing: 8
            Repeater {
                model: root.question.options
                delegate: ItemDelegate {
                    id: row
                    required property var modelData
                    required property int index
                    objectName: "routeOption" + index
                    width: parent ? parent.width : 0
                    onClicked: root.question.choose(index)
                    contentItem: RowLayout {
                        spacing: 16
                        SheetIcon { name: row.modelData.icon; size: 24 }
                        ColumnLayout {
                            Layout.fillWidth: true
                            Label { textFormat: Text.PlainText; text: row.modelData.title; font.bold: true; Layout.fillWidth: true }
                            Label { textFormat: Text.PlainText; text: row.modelData.subtitle; wrapMode: Text.WrapAnywhere; opacity: 0.75
                                    Layout.fillWidth: true }
                        }
                    }
                }
            }
        }
    }
}
