import QtQuick
import QtQuick.Controls.Material
import QtQuick.Dialogs
import QtQuick.Window
import Velmora.Features

// The desktop's share sheet: a save dialog for the offered file; saving also puts the offered text on the
// clipboard. The host shows `shared`'s message in its snack bar and handles `failed` and `dismissed`.
// The dialog has a window of its own, as a desktop's save dialog does: inside the app's narrow window Qt's dialog
// drew each file's size and date over each other (it lays them out in the width of its filter box).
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
        dialogWindow.show()
        saveDialog.open()
    }

    ShareSheetState {
        id: sheet
        texts: root.texts
        onShared: message => root.shared(message)
        onFailed: error => root.failed(error)
        onDismissed: root.dismissed()
    }

    Window {
        id: dialogWindow
        objectName: "shareSaveWindow"
        width: 640
        height: 520
        title: saveDialog.title
        transientParent: root.Window.window
        modality: Qt.WindowModal
        color: Theme.background
        // A window of its own takes nothing of the app window's look: the same as there.
        Material.theme: Material.Light
        Material.primary: Theme.primary
        Material.accent: Theme.primary
        Material.background: Theme.background
        Material.foreground: Theme.surfaceForeground
        // Closed by the window manager: the same as Cancel.
        onClosing: if (saveDialog.visible) saveDialog.reject()
    }

    FileDialog {
        id: saveDialog
        objectName: "shareSaveDialog"
        parentWindow: dialogWindow
        onVisibleChanged: if (!visible) dialogWindow.hide()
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
