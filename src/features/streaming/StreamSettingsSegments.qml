pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A single choice of a few segments in a row that scrolls sideways when narrow; `options` are [{ value, text, icon }].
// Used by the stream settings sheets of the camera and the viewer.
Flickable {
    id: segments
    property var options: [] // [{ value, text }]
    property var current
    signal chosen(var value)
    Layout.fillWidth: true
    implicitHeight: segmentRow.implicitHeight
    contentWidth: segmentRow.implicitWidth
    clip: true
    flickableDirection: Flickable.HorizontalFlick
    boundsBehavior: Flickable.StopAtBounds
    ButtonGroup { id: segmentGroup }
    Row {
        id: segmentRow
        spacing: 0
        Repeater {
            model: segments.options
            Button {
                id: segment
                required property var modelData
                objectName: "segment_" + segment.modelData.value
                text: segment.modelData.text
                icon.source: segment.modelData.icon ? "qrc:/assets/icons/" + segment.modelData.icon + ".svg" : ""
                font.capitalization: Font.MixedCase
                checkable: true
                checked: segments.current === segment.modelData.value
                highlighted: checked
                flat: !checked
                ButtonGroup.group: segmentGroup
                onClicked: segments.chosen(segment.modelData.value)
            }
        }
    }
}
