import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Features

// A row with a calendar icon, a label and a date-and-time value; a click runs the date then the time choice and
// passes a new value to `valuePicked`. Cancelling either step keeps the value.
ItemDelegate {
    id: root

    property string label
    property string valueText
    property date value

    signal valuePicked(date picked)

    implicitHeight: 56
    padding: 8
    contentItem: RowLayout {
        spacing: 12
        SvgPicture {
            Layout.preferredWidth: 24
            Layout.preferredHeight: 24
            source: ":/assets/icons/calendar_month.svg"
            color: Theme.primary
        }
        Label {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: root.label
            elide: Text.ElideRight
            color: Theme.surfaceForeground
        }
        Label {
            objectName: "tileValue"
            textFormat: Text.PlainText
            text: root.valueText
            font.weight: Font.DemiBold
            color: Theme.surfaceForeground
        }
    }
    background: Rectangle {
        radius: Theme.cornerRadius
        color: root.down ? Theme.withOpacity(Theme.primary, 0.1) : Theme.withOpacity(Theme.primary, 0.04)
        border.color: Theme.outlineVariant
    }
    onClicked: picker.begin(root.value)

    TrackerDateTimePicker {
        id: picker
        onPicked: value => root.valuePicked(value)
    }
}
