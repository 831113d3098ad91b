pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Features

// Who is watching: one card per viewer with name, device, start time, address and platform, as the list was
// when the sheet opened.
BottomSheet {
    id: root

    required property ActiveViewersModel viewers
    property AppTexts texts

    function tr(key) { return root.texts ? root.texts.t(key, root.texts.language) : key }

    readonly property real maxHeight: parent ? parent.height * 0.75 : 600
    height: Math.min(maxHeight, column.implicitHeight + topPadding + bottomPadding)
    leftPadding: 18
    rightPadding: 18
    topPadding: 16
    bottomPadding: 18
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside


    ColumnLayout {
        id: column
        anchors.fill: parent
        spacing: 12

        Label {
            objectName: "viewersTitle"
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: root.texts ? root.texts.fill("{label} ({count})", { label: root.tr("viewers"), count: root.viewers.count },
                                         root.texts.language) : "viewers"
            font.pixelSize: Theme.titleLarge
            font.weight: Font.DemiBold
        }
        Label {
            objectName: "noViewers"
            textFormat: Text.PlainText
            visible: root.viewers.count === 0
            Layout.topMargin: 12
            Layout.bottomMargin: 12
            text: "No active viewers connected."
        }
        ListView {
            id: list
            objectName: "viewerCards"
            visible: root.viewers.count > 0
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: contentHeight
            implicitHeight: contentHeight
            clip: true
            spacing: 10
            model: root.viewers
            delegate: Rectangle {
                id: card
                objectName: "viewerCard"
                required property string name
                required property string deviceType
                required property string started
                required property string ipAddress
                required property string platform
                width: ListView.view.width
                height: cardColumn.implicitHeight + 24
                radius: 12
                color: Qt.rgba(0, 0.416, 0.376, 0.06)
                border.color: Theme.outlineVariant
                border.width: 1

                ColumnLayout {
                    id: cardColumn
                    anchors.fill: parent
                    anchors.margins: 12
                    spacing: 6
                    RowLayout {
                        spacing: 12
                        Rectangle {
                            width: 36
                            height: 36
                            radius: 18
                            color: Theme.primaryContainer
                            SheetIcon {
                                anchors.centerIn: parent
                                name: "visibility"
                                size: 20
                            }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 0
                            Label {
                                textFormat: Text.PlainText
                                Layout.fillWidth: true
                                text: card.name
                                font.bold: true
                                elide: Text.ElideRight
                                maximumLineCount: 1
                            }
                            Label {
                                textFormat: Text.PlainText
                                Layout.fillWidth: true
                                text: card.deviceType
                                font.pixelSize: 12
                                elide: Text.ElideRight
                                maximumLineCount: 1
                            }
                        }
                    }
                    // A positioner holds the rows: Qt 6.4's layouts can read a delegate the repeater has just freed.
                    Column {
                        Layout.fillWidth: true
                        spacing: 6
                        Repeater {
                            model: [["Started", card.started], ["IP", card.ipAddress], ["Platform", card.platform]]
                            delegate: RowLayout {
                                id: detail
                                required property var modelData
                                width: parent ? parent.width : 0
                                spacing: 0
                                Label {
                                    textFormat: Text.PlainText
                                    Layout.preferredWidth: 76
                                    Layout.alignment: Qt.AlignTop
                                    text: detail.modelData[0]
                                    font.pixelSize: 12
                                    font.bold: true
                                    color: Theme.outline
                                }
                                Label {
                                    textFormat: Text.PlainText
                                    Layout.fillWidth: true
                                    Layout.alignment: Qt.AlignTop
                                    text: detail.modelData[1]
                                    font.pixelSize: 12
                                    font.weight: Font.DemiBold
                                    wrapMode: Text.WrapAnywhere
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
