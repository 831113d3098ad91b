pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Velmora.Features

// The sound and motion meters: full (a 340-wide card with labels and percentages) or compact (bars only, as wide
// as their place).
Item {
    id: root

    property real soundLevel: 0
    property real soundThreshold: 1
    property real motionScore: 0
    property real motionThreshold: 1
    property string soundLabel
    property string motionLabel
    property bool compact: false

    implicitWidth: compact ? 200 : 340
    implicitHeight: compact ? compactColumn.implicitHeight : fullColumn.implicitHeight + 20

    // Both labels get the width of the longer one, so the bars line up and no language's label is cut.
    readonly property real labelWidth: Math.ceil(Math.max(soundMetrics.advanceWidth, motionMetrics.advanceWidth))
    TextMetrics { id: soundMetrics; text: root.soundLabel; font.pixelSize: 13 }
    TextMetrics { id: motionMetrics; text: root.motionLabel; font.pixelSize: 13 }

    component MeterIcon: SvgPicture {
        property string name
        property color tint: "white"
        property int size: 18
        source: ":/assets/icons/" + name + ".svg"
        color: tint
        Layout.preferredWidth: size
        Layout.preferredHeight: size
    }

    component LabeledRow: RowLayout {
        id: row
        property string glyph // an icon of assets/icons
        property string label
        property real value
        property real threshold
        spacing: 8
        MeterIcon { name: row.glyph; tint: bar.levelColor }
        Text {
            textFormat: Text.PlainText
            text: row.label
            color: "white"
            font.pixelSize: 13
            elide: Text.ElideRight
            Layout.preferredWidth: root.labelWidth
        }
        TelemetryBar {
            id: bar
            value: row.value
            threshold: row.threshold
            Layout.fillWidth: true
        }
        Text {
            objectName: "percentText"
            textFormat: Text.PlainText
            text: Math.round(bar.shown * 100) + "%"
            color: bar.levelColor
            font.pixelSize: 13
            font.weight: 700
            horizontalAlignment: Text.AlignRight
            Layout.preferredWidth: 38
        }
    }

    component CompactRow: RowLayout {
        id: compactRow
        property string glyph // an icon of assets/icons
        property real value
        property real threshold
        spacing: 5
        MeterIcon { name: compactRow.glyph; tint: compactBar.levelColor; size: 13 }
        TelemetryBar {
            id: compactBar
            value: compactRow.value
            threshold: compactRow.threshold
            Layout.fillWidth: true
        }
    }

    Rectangle {
        visible: !root.compact
        anchors.fill: parent
        radius: 8
        color: Qt.rgba(0, 0, 0, 0.54)

        ColumnLayout {
            id: fullColumn
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            anchors.topMargin: 10
            anchors.bottomMargin: 10
            spacing: 8
            LabeledRow {
                objectName: "soundMeter"
                glyph: "graphic_eq"
                label: root.soundLabel
                value: root.soundLevel
                threshold: root.soundThreshold
                Layout.fillWidth: true
            }
            LabeledRow {
                objectName: "motionMeter"
                glyph: "motion"
                label: root.motionLabel
                value: root.motionScore
                threshold: root.motionThreshold
                Layout.fillWidth: true
            }
        }
    }

    ColumnLayout {
        id: compactColumn
        visible: root.compact
        width: parent.width
        spacing: 3
        CompactRow { glyph: "graphic_eq"; value: root.soundLevel; threshold: root.soundThreshold; Layout.fillWidth: true }
        CompactRow { glyph: "motion"; value: root.motionScore; threshold: root.motionThreshold; Layout.fillWidth: true }
    }
}
