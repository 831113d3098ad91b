import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Features

// A tinted box inviting the user to share the downloads page: a download mark, the text, and the share button.
Rectangle {
    id: root

    required property AppTexts texts
    signal shareRequested()

    implicitHeight: row.implicitHeight + 32
    radius: 16
    color: Theme.withOpacity(Theme.primaryContainer, 0.45)

    RowLayout {
        id: row
        x: 16
        y: 16
        width: root.width - 32
        spacing: 14
        SvgPicture {
            implicitWidth: 28
            implicitHeight: 28
            source: ":/assets/icons/download.svg"
            color: Theme.primary
        }
        Label {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: root.texts.t("downloadsShareBody", root.texts.language)
            wrapMode: Text.Wrap
            color: Theme.surfaceForeground
        }
        FilledButton {
            objectName: "shareDownloadsButton"
            icon.source: "qrc:/assets/icons/share.svg"
            text: root.texts.t("share", root.texts.language)
            onClicked: root.shareRequested()
        }
    }
}
