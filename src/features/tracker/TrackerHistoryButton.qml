import QtQuick
import QtQuick.Controls
import Velmora.Features

// The tonal calendar button beside the child switch that opens the history page.
AbstractButton {
    id: root
    property string tooltip

    implicitWidth: 48
    implicitHeight: 48
    hoverEnabled: true
    PlainToolTip {
        visible: root.hovered && root.tooltip.length > 0
        text: root.tooltip
    }
    background: Rectangle {
        radius: 24
        color: root.down ? Qt.darker(Theme.primaryContainer, 1.12)
                         : root.hovered ? Qt.darker(Theme.primaryContainer, 1.05) : Theme.primaryContainer
    }
    contentItem: Item {
        SvgPicture {
            anchors.centerIn: parent
            width: 24
            height: 24
            source: ":/assets/icons/calendar_month.svg"
            color: Theme.primaryContainerForeground
        }
    }
}
