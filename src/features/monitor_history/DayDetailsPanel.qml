pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Features

// The selected day: a chip with its date that opens the day picker, then its events, newest first.
HistoryPanel {
    id: root

    required property MonitorEventHistoryState history
    required property AppTexts texts
    property string soundLabel
    property string motionLabel

    signal dayPickerRequested()

    title: root.texts.t("eventDetails", root.texts.language)

    AbstractButton {
        id: chip
        objectName: "dayChip"
        implicitHeight: 36
        leftPadding: 12
        rightPadding: 12
        hoverEnabled: true
        Layout.alignment: Qt.AlignLeft
        onClicked: root.dayPickerRequested()
        background: Rectangle {
            radius: Theme.cornerRadius
            color: chip.down ? Theme.withOpacity(Theme.primary, 0.16)
                             : chip.hovered ? Theme.withOpacity(Theme.primary, 0.08) : "transparent"
            border.width: 1
            border.color: Theme.outline
        }
        contentItem: Row {
            spacing: 8
            SvgPicture {
                anchors.verticalCenter: parent.verticalCenter
                width: 18
                height: 18
                source: ":/assets/icons/calendar_today.svg"
                color: Theme.primary
            }
            Label {
                objectName: "selectedDay"
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                text: root.history.selectedDayText
                font.pixelSize: Theme.bodyMedium
                font.weight: Font.DemiBold
                color: Theme.surfaceForeground
            }
        }
    }

    Repeater {
        model: root.history.dayTiles
        delegate: EventTile {
            soundLabel: root.soundLabel
            motionLabel: root.motionLabel
            Layout.fillWidth: true
        }
    }

    Label {
        objectName: "dayEmpty"
        textFormat: Text.PlainText
        visible: root.history.dayTiles.length === 0
        text: root.texts.t("eventHistoryEmptyForDay", root.texts.language)
        horizontalAlignment: Text.AlignHCenter
        color: Theme.surfaceVariantForeground
        topPadding: 16
        bottomPadding: 16
        Layout.fillWidth: true
    }
}
