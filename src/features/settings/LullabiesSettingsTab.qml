pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Velmora.Features

// The lullabies tab: the current child's lullaby, a preview of every track, importing an audio file and removing
// imported tracks. The file picker's choice goes to the state; a cancelled picker changes nothing.
SettingsTabPage {
    id: root
    required property LullabySettingsState lullabies
    required property AppTexts texts

    function tr(key) { return root.texts.t(key, root.texts.language) }

    ColumnLayout {
        width: parent ? parent.width : implicitWidth
        spacing: 12
        Label {
            textFormat: Text.PlainText
            text: root.tr("lullabies")
            font.pixelSize: Theme.titleLarge
            color: Theme.surfaceForeground
        }
        Label {
            textFormat: Text.PlainText
            text: root.tr("lullabiesHelp")
            color: Theme.surfaceVariantForeground
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
        }
        SettingsDropdown {
            objectName: "selectedLullabyDropdown"
            label: root.tr("selectedLullaby")
            options: root.lullabies.options
            value: root.lullabies.selectedLullabyId
            onChosen: value => root.lullabies.chooseLullaby(value)
        }
        FilledButton {
            objectName: "addLullabyButton"
            icon.source: "qrc:/assets/icons/library_music.svg"
            text: root.tr("addLullaby")
            onClicked: fileDialog.open()
        }
    }
    Column {
        width: parent ? parent.width : implicitWidth
        spacing: 8
        Repeater {
            model: root.lullabies.tracks
            Rectangle {
                id: card
                required property var modelData
                required property int index
                width: parent ? parent.width : 0
                implicitHeight: row.implicitHeight
                radius: Theme.cornerRadius
                color: card.modelData.previewing ? Theme.secondaryContainer : Theme.card
                border.color: Theme.outlineVariant

                SettingsListRow {
                    id: row
                    objectName: "lullabyRow_" + card.index
                    width: parent.width
                    leftPadding: 16
                    iconName: card.modelData.builtIn ? "music_note" : "audio_file"
                    title: card.modelData.name
                    subtitle: card.modelData.subtitle
                    onClicked: root.lullabies.togglePreview(card.modelData.id)
                    ToolButton {
                        objectName: (card.modelData.previewing ? "lullabyStop_" : "lullabyPlay_") + card.index
                        implicitWidth: 40
                        implicitHeight: 40
                        padding: 8
                        contentItem: SvgPicture {
                            source: card.modelData.previewing ? ":/assets/icons/stop.svg" : ":/assets/icons/play_arrow.svg"
                            color: Theme.primary
                        }
                        ToolTip.visible: hovered
                        ToolTip.text: card.modelData.previewing ? root.tr("stopLullaby") : root.tr("playLullaby")
                        onClicked: root.lullabies.togglePreview(card.modelData.id)
                    }
                    ToolButton {
                        objectName: "lullabyRemove_" + card.index
                        visible: !card.modelData.builtIn
                        implicitWidth: 40
                        implicitHeight: 40
                        padding: 8
                        contentItem: SvgPicture { source: ":/assets/icons/delete.svg"; color: Theme.surfaceVariantForeground }
                        ToolTip.visible: hovered
                        ToolTip.text: root.tr("remove")
                        onClicked: root.lullabies.removeLullaby(card.modelData.id)
                    }
                }
            }
        }
    }

    FileDialog {
        id: fileDialog
        objectName: "lullabyFileDialog"
        title: root.tr("addLullaby")
        fileMode: FileDialog.OpenFile
        nameFilters: root.lullabies.audioFileFilters
        onAccepted: root.lullabies.importLullaby(fileDialog.selectedFile)
    }
}
