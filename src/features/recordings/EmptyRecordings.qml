import QtQuick
import QtQuick.Controls
import Velmora.Features

// What an empty library shows: the sleeping baby, bobbing gently as it breathes (2200 ms one way, eased in and
// out, then back, while `running` and someone is at the window: DecorativeMotion), over the "nothing here yet"
// title and its hint.
Column {
    id: root

    property AppTexts texts: AppShell.texts
    property bool running: true
    property real progress

    spacing: 8
    topPadding: 24
    bottomPadding: 24

    SequentialAnimation on progress {
        running: root.running && root.visible && DecorativeMotion.running
        alwaysRunToEnd: true
        loops: Animation.Infinite
        NumberAnimation { from: 0; to: 1; duration: 2200; easing.type: Easing.InOutCubic }
        NumberAnimation { from: 1; to: 0; duration: 2200; easing.type: Easing.InOutCubic }
    }

    Item {
        anchors.horizontalCenter: parent.horizontalCenter
        implicitWidth: 176
        implicitHeight: 156
        SmilingBabyRecordingPainter {
            objectName: "smilingBaby"
            width: 160
            height: 140
            x: 8
            y: 12 - 8 * root.progress
            progress: root.progress
            primary: Theme.primary
            primaryContainer: Theme.primaryContainer
            face: Theme.card
            cheek: Theme.tertiary
            ink: Theme.surfaceForeground
        }
    }
    Label {
        objectName: "recordingsEmptyTitle"
        textFormat: Text.PlainText
        width: root.width
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: root.texts.t("recordingsEmpty", root.texts.language)
        font.pixelSize: Theme.titleMedium
        font.weight: Font.Medium
        color: Theme.surfaceForeground
    }
    Label {
        objectName: "recordingsEmptyHint"
        textFormat: Text.PlainText
        width: root.width
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: root.texts.t("recordingsEmptyHint", root.texts.language)
        font.pixelSize: Theme.bodyMedium
        color: Theme.surfaceVariantForeground
    }
}
