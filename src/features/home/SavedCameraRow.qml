pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Features

// One saved camera: its thumbnail with the method's badge (a checkbox while picking), the title, the chips (one
// short line when compact) and a chevron.
ItemDelegate {
    id: root
    objectName: "savedCamera" + index

    required property int index
    required property string streamId
    required property var item
    required property string title
    required property string subtitle
    required property string childName
    required property string methodLabel
    required property string methodIcon
    required property string localAddress
    required property string timeLabel
    required property string thumbnail
    required property AppTexts texts
    property bool compact: false
    property bool selectionMode: false
    property bool selected: false
    property bool pictureReady: false
    signal tapped()
    signal longPressed()

    onClicked: root.tapped()
    onPressAndHold: root.longPressed()
    padding: root.compact ? 8 : 12
    leftPadding: 16
    rightPadding: 12
    background: Rectangle {
        color: root.selected ? Theme.withOpacity(Theme.primary, 0.12)
                             : (root.down ? Theme.surfaceContainerHighest : "transparent")
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.leftMargin: 16
            height: 1
            color: Theme.outlineVariant
        }
    }

    contentItem: RowLayout {
        spacing: 14
        Item {
            implicitWidth: root.compact ? 44 : 56
            implicitHeight: implicitWidth
            Layout.alignment: Qt.AlignVCenter
            // Thumbnail and checkbox trade places in a short cross-fade.
            Item {
                anchors.fill: parent
                opacity: root.selectionMode ? 0 : 1
                visible: opacity > 0
                Behavior on opacity { NumberAnimation { duration: 160 } }
                Rectangle {
                    anchors.fill: parent
                    radius: 10
                    clip: true
                    color: Theme.withOpacity(Theme.primary, 0.10)
                    Image {
                        objectName: "savedCameraThumbnail"
                        anchors.fill: parent
                        source: root.thumbnail
                        fillMode: Image.PreserveAspectCrop
                        asynchronous: true
                        opacity: status === Image.Ready ? 1 : 0
                        onStatusChanged: root.pictureReady = status === Image.Ready
                        Behavior on opacity { NumberAnimation { duration: 160 } }
                    }
                    SvgPicture {
                        objectName: "savedCameraFallbackIcon"
                        visible: !root.pictureReady
                        anchors.centerIn: parent
                        width: parent.width * 0.55
                        height: width
                        source: ":/assets/icons/baby_changing_station.svg"
                        color: Theme.primary
                    }
                }
                Rectangle {
                    objectName: "savedCameraBadge"
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    anchors.margins: -3
                    width: 22
                    height: 22
                    radius: 11
                    color: Theme.primary
                    border.color: Theme.surface
                    border.width: 2
                    SvgPicture {
                        anchors.centerIn: parent
                        width: 13
                        height: 13
                        source: ":/assets/icons/" + root.methodIcon + ".svg"
                        color: Theme.primaryForeground
                    }
                }
            }
            CheckBox {
                objectName: "savedCameraCheck"
                anchors.centerIn: parent
                checked: root.selected
                opacity: root.selectionMode ? 1 : 0
                visible: opacity > 0
                Behavior on opacity { NumberAnimation { duration: 160 } }
                onClicked: root.tapped()
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: root.compact ? 2 : 6
            Label {
                objectName: "savedCameraTitle"
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: root.title
                maximumLineCount: 1
                elide: Text.ElideRight
                font.pixelSize: Theme.titleMedium
                font.weight: Font.DemiBold
                color: Theme.surfaceForeground
            }
            Label {
                objectName: "savedCameraSubtitle"
                textFormat: Text.PlainText
                visible: root.compact
                Layout.fillWidth: true
                text: root.subtitle
                maximumLineCount: 1
                elide: Text.ElideRight
                color: Theme.surfaceVariantForeground
            }
            Flow {
                objectName: "savedCameraChips"
                visible: !root.compact
                Layout.fillWidth: true
                spacing: 6
                SavedCameraChip { visible: root.childName.length > 0; icon: "child_care"; label: root.childName }
                SavedCameraChip { icon: root.methodIcon; label: root.methodLabel }
                SavedCameraChip { visible: root.localAddress.length > 0; icon: "router"; label: root.localAddress }
                SavedCameraChip { icon: "schedule"; label: root.timeLabel }
            }
        }
        SvgPicture {
            visible: !root.selectionMode
            implicitWidth: 24
            implicitHeight: 24
            source: ":/assets/icons/chevron_right.svg"
            color: Theme.surfaceVariantForeground
        }
    }
}
