pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Velmora.Features

// The recordings library: a refresh button and the child choice above the capture files of the folders, newest
// first; a spinner while they are listed, the sleeping baby when none shows. Pulling the list down refreshes it.
// A file opens as a picture or as a playback page over the window; share and delete act on its row.
Item {
    id: root
    objectName: "recordingsScreen"

    property AppTexts texts: AppShell.texts
    readonly property alias screenState: recordings
    readonly property alias list: list
    readonly property real contentWidth: Math.min(root.width - 32, 960)

    function tr(key) { return root.texts.t(key, root.texts.language) }
    function openItem(path, url, isVideo) {
        if (isVideo)
            playbackScreen.show(path)
        else
            imageScreen.show(url)
    }

    RecordingsScreenState {
        id: recordings
        appState: AppShell.appState
        texts: root.texts
        onSnackBarRequested: text => snackBar.show(text)
        onShareRequested: (path, text) => share.shareFile(path, text)
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.background
    }

    // The refresh button and the child choice above the list.
    Column {
        id: controls
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        topPadding: 8
        bottomPadding: 8
        spacing: 4
        Item {
            x: (controls.width - root.contentWidth) / 2
            width: root.contentWidth
            height: 48
            ToolButton {
                objectName: "recordingsRefresh"
                anchors.right: parent.right
                implicitWidth: 48
                implicitHeight: 48
                padding: 12
                contentItem: SvgPicture { source: ":/assets/icons/refresh.svg"; color: Theme.surfaceForeground }
                ToolTip.visible: hovered
                ToolTip.text: root.tr("refresh")
                onClicked: recordings.refresh()
            }
        }
        Column {
            x: (controls.width - root.contentWidth) / 2
            width: root.contentWidth
            spacing: 4
            Label {
                textFormat: Text.PlainText
                text: root.tr("child")
                font.pixelSize: 12
                color: Theme.surfaceVariantForeground
            }
            ComboBox {
                objectName: "recordingsChild"
                width: parent.width
                model: recordings.childChoices
                textRole: "text"
                valueRole: "value"
                currentIndex: recordings.childChoiceIndex
                onActivated: index => recordings.chooseChild(recordings.childChoices[index].value)
            }
        }
    }

    // The pull-down gesture's cue, uncovered by the list as it is pulled.
    SvgPicture {
        objectName: "pullRefreshCue"
        anchors.horizontalCenter: parent.horizontalCenter
        y: list.y + 8
        width: 28
        height: 28
        visible: list.verticalOvershoot < 0
        opacity: Math.min(1, -list.verticalOvershoot / root.pullDistance)
        rotation: -list.verticalOvershoot * 3
        source: ":/assets/icons/refresh.svg"
        color: Theme.primary
    }
    readonly property real pullDistance: 72

    ListView {
        id: list
        objectName: "recordingsList"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: controls.bottom
        anchors.bottom: parent.bottom
        // Room below the last row. Not a footer: a footer component declared in a file with bound components is
        // "not ready" for the view (Qt 6.4), which warns on every layout; not the list's bottomMargin either, which
        // positionViewAtEnd leaves out (the list then never reads as at its end).
        anchors.bottomMargin: 24
        clip: true
        spacing: 8
        // While a listing is made the spinner stands in for the rows.
        model: recordings.loading ? null : recordings.model
        boundsBehavior: Flickable.DragOverBounds
        ScrollBar.vertical: ScrollBar {}
        // Let go far enough down: the list is made anew (the indicator does not wait for it).
        onDragEnded: {
            if (verticalOvershoot <= -root.pullDistance)
                recordings.refresh()
        }

        delegate: CaptureTile {
            id: tile
            x: (list.width - root.contentWidth) / 2
            width: root.contentWidth
            texts: root.texts
            onOpened: root.openItem(tile.path, tile.url, tile.isVideo)
            onShareClicked: recordings.shareItem(tile.path)
            onDeleteClicked: deleteDialog.ask(tile.path)
        }

        // In the list's place while a listing is made, and when nothing shows.
        BusyIndicator {
            objectName: "recordingsProgress"
            anchors.horizontalCenter: parent.horizontalCenter
            y: 24
            visible: recordings.loading
            running: visible
        }
        EmptyRecordings {
            objectName: "recordingsEmptyView"
            x: (list.width - root.contentWidth) / 2
            width: root.contentWidth
            visible: recordings.empty
            running: visible && root.visible
            texts: root.texts
        }
    }

    Dialog {
        id: deleteDialog
        objectName: "deleteRecordingDialog"
        property string path
        function ask(filePath) {
            deleteDialog.path = filePath
            open()
        }
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(parent ? parent.width - 48 : 360, 420)
        modal: true
        title: root.tr("delete")
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        contentItem: Label {
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            text: root.tr("deleteRecordingConfirm")
        }
        footer: DialogButtonBox {
            TextButton {
                objectName: "deleteRecordingCancel"
                text: root.tr("cancel")
                onClicked: deleteDialog.close()
            }
            FilledButton {
                objectName: "deleteRecordingConfirm"
                icon.source: "qrc:/assets/icons/delete.svg"
                text: root.tr("delete")
                onClicked: {
                    deleteDialog.close()
                    recordings.deleteItem(deleteDialog.path)
                }
            }
        }
    }

    ImagePreviewScreen {
        id: imageScreen
        texts: root.texts
    }
    VideoPlaybackScreen {
        id: playbackScreen
        texts: root.texts
    }
    ShareSheet {
        id: share
        texts: root.texts
        onShared: message => snackBar.show(message)
        onFailed: error => snackBar.show(error)
    }
    SnackBar {
        id: snackBar
        objectName: "recordingsSnackBar"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16
    }
}
