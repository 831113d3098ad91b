import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Features

// Stands in for a screen this build does not have yet (recordings, works-with, FAQ, settings): its title and a
// short note; pushed as a page it carries a way back.
Page {
    id: root

    property string titleKey
    property bool withBack: false
    readonly property AppTexts texts: AppShell.texts
    signal closeRequested()

    background: Rectangle { color: Theme.background }
    header: ToolBar {
        visible: root.withBack
        implicitHeight: root.withBack ? 56 : 0
        background: Rectangle { color: Theme.appBarBackground }
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 4
            anchors.rightMargin: 16
            ToolButton {
                objectName: root.withBack ? "placeholderBack" : ""
                contentItem: SvgPicture { source: ":/assets/icons/arrow_back.svg"; color: Theme.surfaceForeground }
                implicitWidth: 48
                implicitHeight: 48
                padding: 12
                onClicked: root.closeRequested()
            }
            Label {
                text: root.texts.t(root.titleKey, root.texts.language)
                font.pixelSize: Theme.titleLarge
                color: Theme.surfaceForeground
                Layout.fillWidth: true
            }
        }
    }
    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 360)
        spacing: 8
        Label {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: root.texts.t(root.titleKey, root.texts.language)
            font.pixelSize: Theme.titleLarge
            color: Theme.surfaceForeground
        }
        Label {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: root.texts.t("comingSoon", root.texts.language)
            color: Theme.surfaceVariantForeground
        }
    }
}
