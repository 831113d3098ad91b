pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Features

// The alert history of one stream and role: for now the plain list of its events, until the calendar and the
// timeline arrive. It changes nothing and returns nothing when closed.
Page {
    id: root
    objectName: "MonitorEventHistoryScreen"

    required property string streamId
    required property string role
    // The app bar's text is the page's own `title`, given when the page is pushed.
    property AppTexts texts: AppShell.texts

    signal closeRequested()

    MonitorEventHistoryState {
        id: history
        appState: AppShell.appState
        streamId: root.streamId
        role: root.role
    }

    background: Rectangle { color: Theme.background }
    header: ToolBar {
        implicitHeight: 56
        background: Rectangle { color: Theme.appBarBackground }
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 4
            anchors.rightMargin: 16
            ToolButton {
                objectName: "historyBack"
                text: "\u2190"
                font.pixelSize: 20
                onClicked: root.closeRequested()
            }
            Label {
                objectName: "historyTitle"
                text: root.title
                font.pixelSize: Theme.titleLarge
                color: Theme.surfaceForeground
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
        }
    }

    ListView {
        id: list
        objectName: "historyList"
        anchors.fill: parent
        anchors.margins: 16
        spacing: 8
        clip: true
        model: history.events
        delegate: Rectangle {
            id: row
            required property var modelData
            width: list.width
            height: 52
            radius: Theme.cornerRadius
            color: Theme.card
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 12
                Label {
                    text: root.texts.t(row.modelData.type, root.texts.language)
                    font.bold: true
                    Layout.fillWidth: true
                }
                Label { text: row.modelData.percent + "%" }
                Label { text: row.modelData.time; color: Theme.surfaceVariantForeground }
            }
        }
    }

    Label {
        objectName: "historyEmpty"
        visible: list.count === 0
        anchors.centerIn: parent
        text: "\u2014"
        color: Theme.surfaceVariantForeground
        font.pixelSize: Theme.titleLarge
    }
}
