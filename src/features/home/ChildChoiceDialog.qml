pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Features

// Which child the camera watches: one entry per child (the current one checked); Cancel, Escape or an outside
// tap give no choice.
Dialog {
    id: root
    objectName: "childChoiceDialog"

    required property AppTexts texts
    // {id, name, current} per child, in the state's order.
    required property var children
    signal chosen(string id)
    signal cancelled()

    property bool answered: false
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 48 : 360, 400)
    modal: true
    visible: true
    title: texts.t("selectChildForStream", texts.language)
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onClosed: {
        if (!root.answered)
            root.cancelled()
        destroy()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        // A positioner holds the repeated items: Qt 6.4's layouts can read a delegate the repeater has just freed.
        Column {
            Layout.fillWidth: true
            Repeater {
                model: root.children
                ItemDelegate {
                    id: entry
                    required property var modelData
                    required property int index
                    objectName: "childChoice" + index
                    width: parent ? parent.width : 0
                    onClicked: {
                        root.answered = true
                        root.close()
                        root.chosen(entry.modelData.id)
                    }
                    contentItem: RowLayout {
                        spacing: 16
                        SvgPicture {
                            implicitWidth: 24
                            implicitHeight: 24
                            source: entry.modelData.current ? ":/assets/icons/check.svg"
                                                            : ":/assets/icons/child_care.svg"
                            color: entry.modelData.current ? Theme.primary : Theme.surfaceVariantForeground
                        }
                        Label {
                            textFormat: Text.PlainText
                            Layout.fillWidth: true
                            text: entry.modelData.name
                            elide: Text.ElideRight
                            font.weight: entry.modelData.current ? Font.DemiBold : Font.Normal
                        }
                    }
                }
            }
        }
        TextButton {
            objectName: "childChoiceCancel"
            Layout.alignment: Qt.AlignRight
            text: root.texts.t("cancel", root.texts.language)
            onClicked: root.close()
        }
    }
}
