pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Features

// A single-choice row of segments (a horizontal scroll when narrower than its row): `options` are
// [{ value, text, icon }] (icon: an SVG of assets/icons, optional), the one whose value equals `current` is
// checked, and a tap emits chosen(value). Each segment's objectName is "segment_" + its value.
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
                // Drawn by us: the button's own label would draw a text that looks like HTML as rich text.
                contentItem: BrandButtonContent {
                    button: segment
                    color: segment.checked ? Theme.primaryForeground : Theme.surfaceForeground
                    opacity: segment.enabled ? 1 : 0.38
                }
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
