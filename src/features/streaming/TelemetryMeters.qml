pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts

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

    component MeterIcon: Text {
        property color tint: "white"
        property int size: 18
        color: tint
        font.pixelSize: size
        font.family: "DejaVu Sans"
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        Layout.preferredWidth: size
    }

    component LabeledRow: RowLayout {
        id: row
        property string glyph
        property string label
        property real value
        property real threshold
        spacing: 8
        MeterIcon { text: row.glyph; tint: bar.levelColor }
        Text {
            text: row.label
            color: "white"
            font.pixelSize: 13
            elide: Text.ElideRight
            Layout.preferredWidth: 54
        }
        TelemetryBar {
            id: bar
            value: row.value
            threshold: row.threshold
            Layout.fillWidth: true
        }
        Text {
            objectName: "percentText"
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
        property string glyph
        property real value
        property real threshold
        spacing: 5
        MeterIcon { text: compactRow.glyph; tint: compactBar.levelColor; size: 13 }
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
                glyph: "\u2261"
                label: root.soundLabel
                value: root.soundLevel
                threshold: root.soundThreshold
                Layout.fillWidth: true
            }
            LabeledRow {
                objectName: "motionMeter"
                glyph: "\u21DD"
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
        CompactRow { glyph: "\u2261"; value: root.soundLevel; threshold: root.soundThreshold; Layout.fillWidth: true }
        CompactRow { glyph: "\u21DD"; value: root.motionScore; threshold: root.motionThreshold; Layout.fillWidth: true }
    }
}
