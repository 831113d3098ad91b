pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Features

// How viewers reach the camera over its three built-in routes: an introduction, one card per route with its flow
// and steps, and a tip. Opened with open() as a full-screen dialog.
FullScreenHelpPage {
    id: root
    required property AppTexts texts

    function tr(key) { return root.texts ? root.texts.t(key, root.texts.language) : key }
    // The texts of the keys <prefix>1 to <prefix><count>.
    function stepTexts(prefix, count) {
        const texts = []
        for (let n = 1; n <= count; ++n)
            texts.push(tr(prefix + n))
        return texts
    }

    readonly property var sections: [
        { title: "connectionCloud", icon: "cloud", flow: ["videocam", "cloud", "devices"], steps: "connectionCloudStep" },
        { title: "connectionLocalNetwork", icon: "lan", flow: ["videocam", "router", "smartphone"],
          steps: "connectionLocalNetworkStep" },
        { title: "connectionDirect", icon: "wifi_tethering", flow: ["videocam", "wifi_tethering", "devices_other"],
          steps: "connectionDirectStep" }
    ]

    title: tr("connectionHelpTitle")

    Flickable {
        anchors.fill: parent
        contentHeight: column.implicitHeight + 32
        clip: true
        ColumnLayout {
            id: column
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 16
            Label {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: root.tr("connectionHelpIntro")
                wrapMode: Text.WordWrap
                font.pixelSize: 16
                color: Theme.surfaceForeground
            }
            // A positioner holds the repeated items: Qt 6.4's layouts can read a delegate the repeater has just freed.
            Column {
                Layout.fillWidth: true
                spacing: 16
                Repeater {
                    model: root.sections
                    ConnectionHelpSection {
                        required property var modelData
                        objectName: "helpSection_" + modelData.title
                        width: parent ? parent.width : 0
                        title: root.tr(modelData.title)
                        icon: modelData.icon
                        flowIcons: modelData.flow
                        steps: root.stepTexts(modelData.steps, 3)
                    }
                }
            }
            HelpNote {
                Layout.fillWidth: true
                icon: "lightbulb"
                text: root.tr("connectionHelpTip")
            }
        }
    }
}
