pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A settings slider under its label and value (two decimals); disabled while not editable. Used by the stream
// settings sheets of the camera and the viewer.
ColumnLayout {
    id: slider
    property string label
    property real from: 0
    property real to: 1
    property real value
    property bool editable: true
    signal moved(real value)
    Layout.fillWidth: true
    spacing: 0
    Label { textFormat: Text.PlainText; text: slider.label + "  " + Number(control.value).toFixed(2) }
    Slider {
        id: control
        objectName: "slider"
        Layout.fillWidth: true
        from: slider.from
        to: slider.to
        // A stored value outside the scale sits at its end; it is kept until the slider is moved.
        value: Math.max(slider.from, Math.min(slider.to, slider.value))
        enabled: slider.editable
        onMoved: slider.moved(value)
    }
}
