import QtQuick
import QtQuick.Controls
import Velmora.Features

// The help button of a control or a section: its tooltip is the title, and it opens the help text in a dialog.
ToolButton {
    id: root
    property string helpText
    property string title
    property AppTexts texts

    implicitWidth: 40
    implicitHeight: 40
    padding: 8
    contentItem: SvgPicture { source: ":/assets/icons/help_outline.svg"; color: Theme.surfaceVariantForeground }
    PlainToolTip {
        visible: root.hovered
        text: root.title
    }
    onClicked: infoDialog.createObject(root, { title: root.title, text: root.helpText, texts: root.texts })

    Component {
        id: infoDialog
        SettingsInfoDialog {}
    }
}
