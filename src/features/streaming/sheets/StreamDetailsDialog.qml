pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Features

// The stream details: the stream id, the pairing code and the links, each with its own copy button.
Dialog {
    id: root

    required property PairingSheetState sheet
    property AppTexts texts

    function tr(key) { return root.texts ? root.texts.t(key, root.texts.language) : key }

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    title: tr("streamDetails")
    readonly property real dialogWidth: Math.min(520, parent ? parent.width - 32 : 520)
    width: dialogWidth

    Connections {
        target: root.sheet
        enabled: root.visible
        function onSnackBarRequested(text) { snackBar.show(text) }
    }

    ColumnLayout {
        width: root.dialogWidth - root.leftPadding - root.rightPadding
        spacing: 8

        // A positioner holds the repeated items: Qt 6.4's layouts can read a delegate the repeater has just freed.
        Column {
            Layout.fillWidth: true
            spacing: 8
            Repeater {
                // Re-read with the language so the labels follow it.
                model: root.visible ? root.sheet.detailRows(root.texts ? root.texts.language : "") : []
                delegate: RowLayout {
                    id: row
                    objectName: "detailRow"
                    required property var modelData
                    readonly property string label: modelData.label
                    readonly property string value: modelData.value
                    width: parent ? parent.width : 0
                    spacing: 6

                    Label {
                        textFormat: Text.PlainText
                        Layout.alignment: Qt.AlignTop
                        text: row.label
                        font.weight: 800
                    }
                    TextEdit {
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignTop
                        text: row.value
                        readOnly: true
                        selectByMouse: true
                        wrapMode: TextEdit.WrapAnywhere
                        color: Theme.surfaceForeground
                        font.pixelSize: Theme.bodyMedium
                    }
                    ToolButton {
                        objectName: "copyDetail"
                        Layout.alignment: Qt.AlignTop
                        implicitWidth: 32
                        implicitHeight: 32
                        icon.source: "qrc:/assets/icons/content_copy.svg"
                        icon.width: 19
                        icon.height: 19
                        ToolTip.visible: hovered && !snackBar.visible // the confirmation takes the tooltip's place
                        ToolTip.text: root.tr("copyLink")
                        onClicked: root.sheet.copyValue(row.value)
                    }
                }
            }
        }
        SnackBar {
            id: snackBar
            Layout.alignment: Qt.AlignHCenter
        }
    }

    footer: Item {
        implicitHeight: okButton.implicitHeight + 16
        Row {
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            OutlinedButton {
                objectName: "detailsCopyLink"
                icon.source: "qrc:/assets/icons/link.svg"
                ToolTip.visible: hovered && !snackBar.visible // the confirmation takes the tooltip's place
                ToolTip.text: root.tr("copyLink")
                onClicked: root.sheet.copyLink()
            }
            FilledButton {
                id: okButton
                objectName: "detailsOk"
                text: root.tr("ok")
                onClicked: root.close()
            }
        }
    }
}
