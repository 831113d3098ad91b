pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Velmora.Features

// The storage tab: where the current child's recordings and snapshots go, and the longest recording. The folder
// picker's choice goes to the state; a cancelled picker changes nothing.
SettingsTabPage {
    id: root
    required property StorageSettingsState storage
    required property AppTexts texts

    function tr(key) { return root.texts.t(key, root.texts.language) }

    // The capture folder is looked up (and made) only while the tab is shown.
    Binding {
        target: root.storage
        property: "active"
        value: root.visible
    }

    ColumnLayout {
        width: parent ? parent.width : implicitWidth
        spacing: 12
        Label {
            textFormat: Text.PlainText
            text: root.tr("storage")
            font.pixelSize: Theme.titleLarge
            color: Theme.surfaceForeground
        }
        Label {
            textFormat: Text.PlainText
            text: root.tr("storageHelp")
            color: Theme.surfaceVariantForeground
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
        }
        Segments {
            objectName: "storageMode"
            options: root.storage.modeOptions
            current: root.storage.mode
            onChosen: value => root.storage.chooseMode(value)
        }
        // The location: a row to read, not to press. A path has no blanks to break at, so it breaks anywhere.
        RowLayout {
            objectName: "storageLocationRow"
            Layout.fillWidth: true
            spacing: 16
            SvgPicture {
                implicitWidth: 24
                implicitHeight: 24
                source: ":/assets/icons/folder.svg"
                color: Theme.surfaceVariantForeground
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label {
                    textFormat: Text.PlainText
                    text: root.tr("captureStorageLocation")
                    font.pixelSize: Theme.titleMedium
                    color: Theme.surfaceForeground
                    wrapMode: Text.WordWrap
                    Layout.fillWidth: true
                }
                Label {
                    objectName: "storageLocationText"
                    textFormat: Text.PlainText
                    text: root.storage.locationText
                    color: Theme.surfaceVariantForeground
                    wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                    Layout.fillWidth: true
                }
            }
        }
        Label {
            textFormat: Text.PlainText
            text: root.tr("storageAutoHelp")
            color: Theme.surfaceVariantForeground
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
        }
        OutlinedButton {
            objectName: "chooseFolderButton"
            visible: root.storage.choosesFolder
            icon.source: "qrc:/assets/icons/folder_open.svg"
            text: root.tr("chooseFolder")
            onClicked: folderDialog.open()
        }
        Label {
            textFormat: Text.PlainText
            Layout.topMargin: 12
            text: root.tr("maxRecordLength")
            font.pixelSize: Theme.titleLarge
            color: Theme.surfaceForeground
        }
        SettingsDropdown {
            objectName: "recordLengthDropdown"
            options: root.storage.recordLengthOptions
            value: root.storage.recordLength
            onChosen: value => root.storage.chooseRecordLength(value)
        }
    }

    FolderDialog {
        id: folderDialog
        objectName: "captureFolderDialog"
        title: root.tr("chooseFolder")
        onAccepted: root.storage.chooseFolder(folderDialog.selectedFolder)
    }
}
