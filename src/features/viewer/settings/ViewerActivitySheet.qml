pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Features

// The camera's activity log, a modal bottom sheet: one row per entry, newest first, with its icon, title, and its
// time and details on at most three lines. The host gives the screen state and calls open(); each opening shows
// the log as the screen last fetched it.
Drawer {
    id: root

    required property ViewerScreenState screenState
    property AppTexts texts

    function tr(key) { return root.texts ? root.texts.t(key, root.texts.language) : key }

    edge: Qt.BottomEdge
    modal: true
    dragMargin: 0 // opened by the host only, never by a drag from the window's edge
    width: Theme.sheetWidth(parent ? parent.width : 480)
    x: parent ? (parent.width - width) / 2 : 0
    height: parent ? Math.min(content.implicitHeight + topPadding + bottomPadding, parent.height * 0.75) : 600
    topPadding: 16
    bottomPadding: 16
    leftPadding: 16
    rightPadding: 16

    onAboutToShow: {
        events.copyFromScreen()
        list.positionViewAtBeginning()
    }

    ActivityLogModel {
        id: events
        screenState: root.screenState
    }

    ColumnLayout {
        id: content
        anchors.fill: parent
        spacing: 8

        Label {
            objectName: "sheetTitle"
            textFormat: Text.PlainText
            text: root.tr("activityLog")
            font.pixelSize: Theme.titleLarge
            font.bold: true
        }

        Label {
            objectName: "noActivity"
            textFormat: Text.PlainText
            visible: events.count === 0
            text: root.tr("noActivityYet")
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
            Layout.bottomMargin: 8
        }

        ListView {
            id: list
            objectName: "activityList"
            visible: events.count > 0
            model: events
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            Layout.fillWidth: true
            Layout.fillHeight: true
            implicitHeight: contentHeight
            ScrollBar.vertical: ScrollBar {}

            delegate: ItemDelegate {
                id: row
                required property int index
                required property string iconName
                required property string title
                required property string subtitle
                objectName: "activityRow" + row.index
                width: ListView.view.width
                hoverEnabled: false
                contentItem: RowLayout {
                    spacing: 16
                    SvgPicture {
                        objectName: "activityIcon"
                        source: ":/assets/icons/" + row.iconName + ".svg"
                        color: Theme.primary
                        Layout.preferredWidth: 24
                        Layout.preferredHeight: 24
                        Layout.alignment: Qt.AlignTop
                    }
                    ColumnLayout {
                        spacing: 2
                        Layout.fillWidth: true
                        Label {
                            objectName: "activityTitle"
                            textFormat: Text.PlainText
                            text: row.title
                            font.pixelSize: Theme.titleMedium
                            elide: Text.ElideRight
                            Layout.fillWidth: true
                        }
                        Label {
                            objectName: "activitySubtitle"
                            textFormat: Text.PlainText
                            visible: text.length > 0
                            text: row.subtitle
                            opacity: 0.7
                            wrapMode: Text.WordWrap
                            maximumLineCount: 3
                            elide: Text.ElideRight
                            Layout.fillWidth: true
                        }
                    }
                }
            }
        }
    }
}
