pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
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
                contentItem: BrandButtonContent {
                    button: segment
                    color: !segment.enabled ? segment.Material.hintTextColor
                         : segment.checked ? segment.Material.primaryHighlightedTextColor : segment.Material.foreground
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
