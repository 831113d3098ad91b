import QtQuick
import QtQuick.Controls
import Velmora.Features

// A tab whose controls this build does not have yet.
Item {
    id: root
    property string titleKey
    property AppTexts texts

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 360)
        spacing: 8
        Label {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.texts.t(root.titleKey, root.texts.language)
            font.pixelSize: Theme.titleLarge
            color: Theme.surfaceForeground
        }
        Label {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.texts.t("comingSoon", root.texts.language)
            color: Theme.surfaceVariantForeground
        }
    }
}
