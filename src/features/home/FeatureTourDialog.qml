pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Features

// What the app can do, in six short entries; OK closes it. Nothing is stored.
Dialog {
    id: root
    objectName: "featureTourDialog"

    required property AppTexts texts
    // Icon, title key and body key of each entry, in order.
    readonly property var entries: [
        ["videocam", "startCameraCoachTitle", "startCameraCoachBody"],
        ["qr_code_2", "featureTourQrTitle", "streamHelpBody"],
        ["family_restroom", "viewCameraCoachTitle", "viewCameraCoachBody"],
        ["record_voice_over", "featureTourTalkTitle", "startupFeature3"],
        ["bedtime", "nightLight", "startupFeature4"],
        ["music_note", "lullabies", "startupFeature6"]
    ]

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 48 : 400, 460)
    height: Math.min(implicitHeight, parent ? parent.height - 48 : implicitHeight)
    modal: true
    visible: true
    title: texts.t("featureTourTitle", texts.language)
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onClosed: destroy()

    Flickable {
        anchors.fill: parent
        implicitWidth: list.implicitWidth
        implicitHeight: list.implicitHeight
        contentHeight: list.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        // A positioner holds the entries: Qt 6.4's layouts can read a delegate the repeater has just freed.
        Column {
            id: list
            width: parent.width
            Repeater {
                model: root.entries
                ColumnLayout {
                    id: entry
                    required property var modelData
                    required property int index
                    objectName: "featureTourEntry" + index
                    width: parent ? parent.width : 0
                    spacing: 0
                    MenuSeparator { visible: entry.index > 0; Layout.fillWidth: true }
                    RowLayout {
                        Layout.fillWidth: true
                        Layout.topMargin: 8
                        Layout.bottomMargin: 8
                        spacing: 14
                        Rectangle {
                            Layout.alignment: Qt.AlignTop
                            implicitWidth: 40
                            implicitHeight: 40
                            radius: 20
                            color: Theme.withOpacity(Theme.primary, 0.12)
                            SvgPicture {
                                anchors.centerIn: parent
                                width: 22
                                height: 22
                                source: ":/assets/icons/" + entry.modelData[0] + ".svg"
                                color: Theme.primary
                            }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Label {
                                textFormat: Text.PlainText
                                Layout.fillWidth: true
                                text: root.texts.t(entry.modelData[1], root.texts.language)
                                font.weight: Font.DemiBold
                                wrapMode: Text.Wrap
                            }
                            Label {
                                textFormat: Text.PlainText
                                Layout.fillWidth: true
                                text: root.texts.t(entry.modelData[2], root.texts.language)
                                wrapMode: Text.Wrap
                                color: Theme.surfaceVariantForeground
                            }
                        }
                    }
                }
            }
        }
    }
    footer: DialogButtonBox {
        FilledButton {
            objectName: "featureTourOk"
            text: root.texts.t("ok", root.texts.language)
            onClicked: root.close()
        }
    }
}
