import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmora.Features

// The home's first-run coach over the whole screen: the hub blurred and veiled behind a backdrop that takes every
// tap, a glowing frame around the step's button with a copy of it on top, and the card that explains the step.
// The copy and the card's button only move the coach on. Without a laid-out target the card shows alone.
Item {
    id: root
    objectName: "homeCoachOverlay"

    required property HomeCoach coach
    required property AppTexts texts
    required property Item source // what the backdrop blurs
    property Item startTarget
    property Item emptyListTarget
    property Item addButtonTarget

    readonly property Item target: coach.targetKey === "start" ? startTarget
                                   : (coach.targetKey === "addButton" ? addButtonTarget : emptyListTarget)
    // The target's box here, empty while it is not laid out; brought up to date on every frame while shown.
    property rect targetBox: Qt.rect(0, 0, 0, 0)
    readonly property var geometry: coach.layout(coach.step, targetBox, width > 0, width, height, 0, 0)
    readonly property bool hasTarget: geometry.hasTarget

    function tr(key) { return root.texts.t(key, root.texts.language) }
    function refresh() {
        const item = root.target
        let box = Qt.rect(0, 0, 0, 0)
        if (item && item.visible && item.width > 0 && item.height > 0)
            box = root.width > 0 ? item.mapToItem(root, 0, 0, item.width, item.height)
                                 : item.mapToGlobal(0, 0, item.width, item.height)
        if (box.x !== targetBox.x || box.y !== targetBox.y || box.width !== targetBox.width
                || box.height !== targetBox.height)
            targetBox = box
    }

    visible: coach.shown
    onVisibleChanged: refresh()
    onTargetChanged: refresh()
    // Every frame catches moves of the target's ancestors; a resize or the target's own new size is caught even
    // when no frame follows soon (a busy machine).
    onWidthChanged: refreshSoon.restart()
    onHeightChanged: refreshSoon.restart()
    Timer {
        id: refreshSoon
        interval: 0
        onTriggered: root.refresh()
    }
    Connections {
        target: root.Window.window
        enabled: root.visible
        function onAfterAnimating() { root.refresh() }
    }
    Connections {
        target: root.target
        enabled: root.visible
        function onWidthChanged() { refreshSoon.restart() }
        function onHeightChanged() { refreshSoon.restart() }
    }

    CoachBackdrop {
        anchors.fill: parent
        source: root.source
        hole: root.hasTarget ? root.geometry.frame : Qt.rect(0, 0, 0, 0)
        outline: root.geometry.path
        blurSigma: 4
    }

    // The copy of the target, where the target is.
    FilledButton {
        objectName: "coachReplica"
        visible: root.hasTarget && root.coach.targetKey !== "addButton"
        x: root.targetBox.x
        y: root.targetBox.y
        width: root.targetBox.width
        height: root.targetBox.height
        font.pixelSize: height < 52 ? Theme.bodyMedium : Theme.titleMedium // as the compact and the large button
        icon.source: root.coach.targetKey === "start" ? "qrc:/assets/icons/child_care.svg"
                                                      : "qrc:/assets/icons/family_restroom.svg"
        text: root.tr(root.coach.targetKey === "start" ? "startStream" : "addCamera")
        onClicked: root.coach.next()
    }
    RoundButton {
        id: fabReplica
        objectName: "coachFabReplica"
        visible: root.hasTarget && root.coach.targetKey === "addButton"
        x: root.targetBox.x
        y: root.targetBox.y
        width: root.targetBox.width
        height: root.targetBox.height
        padding: 16
        contentItem: SvgPicture { source: ":/assets/icons/add.svg"; color: Theme.primaryContainerForeground }
        background: Rectangle {
            radius: 16
            color: fabReplica.down ? Qt.darker(Theme.primaryContainer, 1.1) : Theme.primaryContainer
        }
        ToolTip.visible: hovered
        ToolTip.text: root.tr("addCamera")
        onClicked: root.coach.next()
    }

    Pane {
        objectName: "homeCoachCard"
        x: 16
        y: root.geometry.cardTop
        width: root.width - 32
        padding: 18
        Material.elevation: 10
        background: Rectangle {
            radius: 20
            color: Theme.card
            border.color: Theme.outlineVariant
        }
        ColumnLayout {
            anchors.fill: parent
            spacing: 8
            Label {
                objectName: "homeCoachTitle"
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: root.tr(root.coach.titleKey)
                font.pixelSize: Theme.titleLarge
                font.weight: Font.Bold
                wrapMode: Text.Wrap
                color: Theme.surfaceForeground
            }
            Label {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: root.tr(root.coach.bodyKey)
                wrapMode: Text.Wrap
                color: Theme.surfaceVariantForeground
            }
            FilledButton {
                objectName: "homeCoachButton"
                Layout.alignment: Qt.AlignRight
                text: root.tr(root.coach.buttonKey)
                onClicked: root.coach.next()
            }
        }
    }
}
