pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Features

// How to stream through a media server of one's own: an introduction, four topics, and the examples of a MediaMTX
// set-up to copy. Opened with open() as a full-screen dialog; a copy says so in the page's own snack bar.
FullScreenHelpPage {
    id: root
    required property AppTexts texts

    function tr(key) { return root.texts ? root.texts.t(key, root.texts.language) : key }

    readonly property var cards: [
        { title: "customStreamingSupportedTitle", body: "customStreamingSupportedBody", icon: "dns" },
        { title: "customStreamingPublishTitle", body: "customStreamingPublishBody", icon: "input" },
        { title: "customStreamingPlaybackTitle", body: "customStreamingPlaybackBody", icon: "play_arrow" },
        { title: "customStreamingSslTitle", body: "customStreamingSslBody", icon: "lock" }
    ]

    title: root.tr("customStreamingServer")

    CustomServerHelpState {
        id: help
    }

    Flickable {
        id: flick
        objectName: "customServerHelpList"
        anchors.fill: parent
        contentHeight: column.implicitHeight + 32
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: column
            x: (flick.width - width) / 2
            y: 16
            width: Math.min(flick.width - 32, 720)
            spacing: 12
            Label {
                objectName: "customServerHelpIntro"
                textFormat: Text.PlainText
                width: parent.width
                text: root.tr("customStreamingServerHelpIntro")
                wrapMode: Text.WordWrap
                font.pixelSize: 16
                color: Theme.surfaceForeground
            }
            Repeater {
                model: root.cards
                CustomServerHelpCard {
                    required property var modelData
                    required property int index
                    objectName: "customServerHelpCard_" + index
                    width: parent ? parent.width : 0
                    iconName: modelData.icon
                    title: root.tr(modelData.title)
                    body: root.tr(modelData.body)
                }
            }
            Item {
                width: 1
                height: 8
            }
            Rectangle {
                objectName: "customServerExampleBox"
                width: parent.width
                implicitHeight: examples.implicitHeight + 32
                radius: Theme.cornerRadius
                color: Theme.withOpacity(Theme.primary, 0.06)
                border.color: Theme.outlineVariant
                Column {
                    id: examples
                    x: 16
                    y: 16
                    width: parent.width - 32
                    spacing: 8
                    Label {
                        textFormat: Text.PlainText
                        width: parent.width
                        text: root.tr("example")
                        font.pixelSize: Theme.titleMedium
                        font.weight: Font.DemiBold
                        color: Theme.surfaceForeground
                    }
                    Label {
                        textFormat: Text.PlainText
                        width: parent.width
                        text: root.tr("customStreamingExample")
                        wrapMode: Text.WordWrap
                        color: Theme.surfaceVariantForeground
                    }
                    Repeater {
                        model: help.examples
                        CustomServerExampleRow {
                            required property var modelData
                            required property int index
                            objectName: "customServerExample_" + index
                            width: parent ? parent.width : 0
                            label: root.tr(modelData.labelKey)
                            value: modelData.value
                            copyTooltip: root.tr("copy")
                            onCopyRequested: {
                                help.copy(modelData.value)
                                snack.show(root.tr("copied"))
                            }
                        }
                    }
                }
            }
        }
    }

    SnackBar {
        id: snack
        objectName: "customServerHelpSnack"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
    }
}
