import QtQuick
import QtQuick.Dialogs
import Velmora.Features

// The desktop's share sheet: a save dialog for the offered file; saving also puts the offered text on the
// clipboard. The host shows `shared`'s message in its snack bar and handles `failed` and `dismissed`.
Item {
    id: root

    property AppTexts texts: AppShell.texts
    readonly property alias sheetState: sheet
    readonly property alias dialog: saveDialog

    signal shared(string message)
    signal failed(string error)
    signal dismissed()

    function shareFile(path, text) {
        sheet.offerFile(path, text)
        saveDialog.open()
    }

    ShareSheetState {
        id: sheet
        texts: root.texts
        onShared: message => root.shared(message)
        onFailed: error => root.failed(error)
        onDismissed: root.dismissed()
    }

    FileDialog {
        id: saveDialog
        objectName: "shareSaveDialog"
        fileMode: FileDialog.SaveFile
        title: root.texts.t("share", root.texts.language)
        acceptLabel: root.texts.t("save", root.texts.language)
        rejectLabel: root.texts.t("cancel", root.texts.language)
        currentFolder: sheet.suggestedFolder
        selectedFile: sheet.suggestedFile
        onAccepted: sheet.saveTo(saveDialog.selectedFile)
        onRejected: sheet.dismiss()
    }
}
