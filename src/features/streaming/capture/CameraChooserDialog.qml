import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Features

// The camera chooser, a sheet from the bottom: one row per camera in the platform's order, the current one selected
// with a check mark. A tap switches to that camera; closing the sheet otherwise changes nothing.
// Open it with open(cameras), the list of StreamScreenState::cameraChooserRequested.
Drawer {
    id: root

    // The camera screen's state (StreamScreenState).
    required property StreamScreenState cameraState
    property AppTexts texts
    property var cameras: []

    function tr(key) { return root.texts ? root.texts.t(key, root.texts.language) : key }
    function openWith(list) {
        root.cameras = list
        root.open()
    }
    function choose(deviceId) {
        root.close()
        root.cameraState.chooseCamera(deviceId)
    }

    edge: Qt.BottomEdge
    modal: true
    width: parent ? parent.width : 400
    height: Math.min(column.implicitHeight + 24, parent ? parent.height * 0.8 : 600)

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 12
        spacing: 4

        Label {
            textFormat: Text.PlainText
            text: root.tr("selectCamera")
            font.bold: true
            font.pixelSize: 18
            Layout.margins: 8
        }

        // A positioner holds the repeated items: Qt 6.4's layouts can read a delegate the repeater has just freed.
        Column {
            Layout.fillWidth: true
            spacing: 4
            Repeater {
                model: root.cameras
                onItemAdded: (index, item) => {
                    item.currentText = root.tr("currentCamera")
                    item.chosen.connect(root.choose)
                }
                delegate: ItemDelegate {
                    id: row
                    required property var modelData
                    // The sheet's id is out of the delegate's reach; the repeater connects this to choose().
                    signal chosen(string deviceId)
                    property string currentText
                    objectName: "camera_" + row.modelData.deviceId
                    width: parent ? parent.width : 0
                    highlighted: row.modelData.current
                    onClicked: row.chosen(row.modelData.deviceId)
                    contentItem: RowLayout {
                        spacing: 12
                        SvgPicture {
                            // A front camera or a rear one.
                            source: row.modelData.selfie ? ":/assets/icons/person.svg" : ":/assets/icons/videocam.svg"
                            color: Theme.primary
                            Layout.preferredWidth: 24
                            Layout.preferredHeight: 24
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Label {
                                textFormat: Text.PlainText
                                text: row.modelData.label
                                font.bold: true
                                elide: Text.ElideRight
                                Layout.fillWidth: true
                            }
                            Label {
                                textFormat: Text.PlainText
                                text: row.modelData.current ? row.currentText + "\n" + row.modelData.details
                                                            : row.modelData.details
                                opacity: 0.7
                                wrapMode: Text.Wrap
                                Layout.fillWidth: true
                            }
                        }
                        SvgPicture {
                            visible: row.modelData.current
                            source: ":/assets/icons/check.svg"
                            color: Theme.primary
                            Layout.preferredWidth: 22
                            Layout.preferredHeight: 22
                        }
                    }
                }
            }
        }
    }
}
