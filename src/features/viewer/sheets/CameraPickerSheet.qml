pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Features

// The camera picker: one row per camera the camera station reported, the current one checked. A tap closes the
// sheet and asks for that camera; any other close asks for nothing.
BottomSheet {
    id: root
    objectName: "cameraPickerSheet"

    required property CameraSwitchState cameraSwitch
    property AppTexts texts

    function tr(key) { return root.texts ? root.texts.t(key, root.texts.language) : key }

    height: Math.min(column.implicitHeight + topPadding + bottomPadding, parent ? parent.height : 800)
    leftPadding: 12
    rightPadding: 12
    topPadding: 16
    bottomPadding: 18
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    ColumnLayout {
        id: column
        anchors.fill: parent
        spacing: 4

        Label {
            textFormat: Text.PlainText
            Layout.leftMargin: 6
            Layout.bottomMargin: 8
            text: root.tr("selectCamera")
            font.pixelSize: Theme.titleLarge
            font.weight: Font.DemiBold
        }
        // A positioner, not the layout, holds the rows: the layout would keep freed rows after a model change.
        Column {
            id: rows
            Layout.fillWidth: true
            Repeater {
                model: root.cameraSwitch.cameras
                ItemDelegate {
                    id: row
                    required property var modelData
                    required property int index
                    objectName: "cameraRow" + index
                    width: rows.width
                    highlighted: row.modelData.current
                    background: Rectangle {
                        radius: Theme.cornerRadius
                        color: row.highlighted ? Theme.withOpacity(Theme.primaryContainer, 0.6)
                                               : (row.down ? Theme.surfaceContainerHighest : "transparent")
                    }
                    readonly property string subtitle: [row.modelData.current ? root.tr("currentCamera") : "",
                                                         row.modelData.details].filter(line => line !== "").join("\n")
                    contentItem: RowLayout {
                        spacing: 14
                        SvgPicture {
                            Layout.preferredWidth: 24
                            Layout.preferredHeight: 24
                            source: ":/assets/icons/" + (row.modelData.selfie ? "camera_front" : "camera_rear") + ".svg"
                            color: Theme.surfaceVariantForeground
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Label {
                                textFormat: Text.PlainText
                                Layout.fillWidth: true
                                text: row.modelData.label !== "" ? row.modelData.label : root.tr("camera")
                                font.pixelSize: Theme.titleMedium
                                elide: Text.ElideRight
                            }
                            Label {
                                objectName: "cameraSubtitle"
                                textFormat: Text.PlainText
                                visible: text !== ""
                                Layout.fillWidth: true
                                text: row.subtitle
                                color: Theme.surfaceVariantForeground
                                wrapMode: Text.Wrap
                            }
                        }
                        SvgPicture {
                            objectName: "currentCheck"
                            visible: row.modelData.current
                            Layout.preferredWidth: 22
                            Layout.preferredHeight: 22
                            source: ":/assets/icons/check.svg"
                            color: Theme.primary
                        }
                    }
                    onClicked: {
                        const id = row.modelData.deviceId
                        root.close()
                        root.cameraSwitch.choose(id)
                    }
                }
            }
        }
    }
}
