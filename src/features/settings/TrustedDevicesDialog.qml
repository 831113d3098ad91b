pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Features

// The trusted viewer devices, following the app state while open: remove one or clear them all, at once.
Dialog {
    id: root
    objectName: "trustedDevicesDialog"

    required property TrustedDevicesState trustedDevices
    required property AppTexts texts

    function tr(key) { return root.texts.t(key, root.texts.language) }

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 32 : 520, 520)
    modal: true
    visible: true
    title: tr("trustedDevices")
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onClosed: destroy()

    ScrollView {
        width: root.availableWidth
        implicitHeight: Math.min(content.implicitHeight, (root.parent ? root.parent.height : 600) * 0.6)
        contentWidth: root.availableWidth
        Column {
            id: content
            width: root.availableWidth
            Label {
                objectName: "noTrustedDevices"
                textFormat: Text.PlainText
                visible: root.trustedDevices.count === 0
                width: parent.width
                wrapMode: Text.Wrap
                text: root.tr("noTrustedDevices")
            }
            Repeater {
                model: root.trustedDevices.devices
                Column {
                    id: deviceRow
                    required property var modelData
                    required property int index
                    width: parent ? parent.width : 0
                    Rectangle {
                        visible: deviceRow.index > 0
                        width: parent.width
                        height: 1
                        color: Theme.outlineVariant
                    }
                    RowLayout {
                        objectName: "trustedDevice_" + deviceRow.index
                        width: parent.width
                        spacing: 12
                        SvgPicture {
                            implicitWidth: 24
                            implicitHeight: 24
                            source: ":/assets/icons/devices_other.svg"
                            color: Theme.surfaceVariantForeground
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            Layout.topMargin: 8
                            Layout.bottomMargin: 8
                            spacing: 2
                            Label {
                                objectName: "trustedDeviceTitle_" + deviceRow.index
                                textFormat: Text.PlainText
                                text: deviceRow.modelData.title
                                font.bold: true
                                elide: Text.ElideRight
                                Layout.fillWidth: true
                            }
                            TextEdit {
                                objectName: "trustedDeviceId_" + deviceRow.index
                                text: deviceRow.modelData.subtitle
                                readOnly: true
                                selectByMouse: true
                                wrapMode: TextEdit.WrapAnywhere
                                color: Theme.surfaceVariantForeground
                                font.pixelSize: Theme.bodyMedium
                                Layout.fillWidth: true
                            }
                        }
                        ToolButton {
                            objectName: "trustedDeviceRemove_" + deviceRow.index
                            implicitWidth: 40
                            implicitHeight: 40
                            padding: 8
                            contentItem: SvgPicture {
                                source: ":/assets/icons/delete.svg"
                                color: Theme.surfaceVariantForeground
                            }
                            ToolTip.visible: hovered
                            ToolTip.text: root.tr("remove")
                            onClicked: root.trustedDevices.remove(deviceRow.modelData.id)
                        }
                    }
                }
            }
        }
    }
    footer: DialogButtonBox {
        TextButton {
            objectName: "trustedDevicesDialogClear"
            text: root.tr("clear")
            enabled: root.trustedDevices.count > 0
            onClicked: root.trustedDevices.clear()
        }
        FilledButton {
            objectName: "trustedDevicesDialogOk"
            text: root.tr("ok")
            onClicked: root.close()
        }
    }
}
