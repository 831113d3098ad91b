pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Features

// The play-video sheet: Stop while the camera plays a video, the link field (focused only when none plays), repeat,
// the links played last and Play. Its buttons and rows close it and hand the result to VideoSheetState, which acts
// a moment later; any other close does nothing.
BottomSheet {
    id: root
    objectName: "videoSheet"

    required property VideoSheetState sheet
    property AppTexts texts

    function tr(key) { return root.texts ? root.texts.t(key, root.texts.language) : key }

    height: Math.min(column.implicitHeight + topPadding + bottomPadding, parent ? parent.height : 800)
    leftPadding: 18
    rightPadding: 18
    topPadding: 16
    bottomPadding: 18
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onAboutToShow: {
        link.text = ""
        root.sheet.load()
    }
    onOpened: {
        if (!root.sheet.videoActive)
            link.forceActiveFocus()
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        spacing: 12

        Label {
            textFormat: Text.PlainText
            text: root.tr("playVideo")
            font.pixelSize: Theme.titleLarge
            font.weight: Font.DemiBold
        }
        Button {
            id: stopButton
            objectName: "stopVideo"
            visible: root.sheet.videoActive
            text: root.tr("stopVideo")
            icon.source: "qrc:/assets/icons/stop.svg"
            font.capitalization: Font.MixedCase
            implicitHeight: 44
            contentItem: BrandButtonContent {
                button: stopButton
                color: Theme.secondaryContainerForeground
            }
            background: Rectangle {
                radius: Theme.cornerRadius
                color: Theme.secondaryContainer
            }
            onClicked: {
                root.close()
                root.sheet.stopVideo()
            }
        }
        TextField {
            id: link
            objectName: "videoLink"
            Layout.fillWidth: true
            placeholderText: root.tr("youtubeUrl")
            selectByMouse: true
            onAccepted: playButton.clicked()
        }
        CheckBox {
            objectName: "repeatVideo"
            text: root.tr("repeatVideo")
            checked: root.sheet.repeat
            onToggled: root.sheet.repeat = checked
        }
        Label {
            textFormat: Text.PlainText
            visible: root.sheet.shownHistory.length > 0
            text: root.tr("previousVideos")
            font.weight: Font.DemiBold
        }
        // A positioner, not the layout, holds the rows: the layout would keep freed rows after a model change.
        Column {
            id: history
            Layout.fillWidth: true
            Repeater {
                model: root.sheet.shownHistory
                ItemDelegate {
                    id: row
                    required property string modelData
                    required property int index
                    objectName: "previousVideo" + index
                    width: history.width
                    contentItem: RowLayout {
                        spacing: 12
                        SvgPicture {
                            Layout.preferredWidth: 20
                            Layout.preferredHeight: 20
                            source: ":/assets/icons/tv.svg"
                            color: Theme.primary
                        }
                        Label {
                            textFormat: Text.PlainText
                            Layout.fillWidth: true
                            text: row.modelData
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }
                    }
                    onClicked: {
                        root.close()
                        root.sheet.play(row.modelData)
                    }
                }
            }
        }
        FilledButton {
            id: playButton
            objectName: "videoPlay"
            Layout.fillWidth: true
            text: root.tr("playVideo")
            icon.source: "qrc:/assets/icons/play_arrow.svg"
            onClicked: {
                const typed = link.text
                root.close()
                root.sheet.play(typed)
            }
        }
    }
}
