pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Features

// A labelled dropdown over [{ value, label }] options. It shows the state's value, and after the user's choice it
// follows the state again, so a choice the state did not take is not left on screen.
ComboBox {
    id: root
    property var options: []
    property string value
    property string label
    signal chosen(string value)

    readonly property int valueIndex: root.options.findIndex(option => option.value === root.value)

    Layout.fillWidth: true
    model: root.options
    textRole: "label"
    valueRole: "value"
    currentIndex: root.valueIndex
    // The label above the field, as a text field's.
    topInset: root.label !== "" ? 14 : 0
    topPadding: root.label !== "" ? 20 : 0
    Label {
        textFormat: Text.PlainText
        visible: root.label !== ""
        x: 12
        y: 0
        text: root.label
        font.pixelSize: 12
        color: Theme.primary
    }
    delegate: ItemDelegate {
        id: option
        required property var modelData
        required property int index
        objectName: root.objectName + "_item" + index
        width: root.width
        text: modelData.label
        contentItem: ControlText { control: option }
        highlighted: root.highlightedIndex === index
    }
    onActivated: index => {
        root.currentIndex = Qt.binding(() => root.valueIndex)
        root.chosen(root.options[index].value)
    }
}
