pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Features

// How to connect a viewer by hand, per platform: an introduction, a scrollable tab bar of six platforms and the
// selected platform's card with a note about the port. Opens on the Windows tab each time (open()).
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

    readonly property int initialTab: 2
    readonly property int currentTab: bar.currentIndex
    readonly property var platforms: [
        { tab: "android", icon: "smartphone", prefix: "manualConnectionAndroid" },
        { tab: "ios", icon: "smartphone", prefix: "manualConnectionIos" },
        { tab: "windows", icon: "desktop_windows", prefix: "manualConnectionWindows" },
        { tab: "mac", icon: "desktop_windows", prefix: "manualConnectionMac" },
        { tab: "linux", icon: "computer", prefix: "manualConnectionLinux" },
        { tab: "web", icon: "public", prefix: "manualConnectionWeb" }
    ]

    title: tr("manualConnectionMethod")
    onAboutToShow: bar.setCurrentIndex(initialTab)

    ColumnLayout {
        anchors.fill: parent
        spacing: 8
        Label {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 12
            text: root.tr("manualConnectionIntro")
            wrapMode: Text.WordWrap
            color: Theme.surfaceVariantForeground
            font.pixelSize: Theme.bodyMedium
        }
        TabScrollHint {
            Layout.fillWidth: true
            tabBar: TabBar {
                id: bar
                objectName: "platformTabs"
                currentIndex: pages.currentIndex
                Component.onCompleted: setCurrentIndex(root.initialTab)
                Repeater {
                    model: root.platforms
                    TabButton {
                        id: tab
                        required property var modelData
                        text: root.tr(modelData.tab)
                        contentItem: ControlText {
                            control: tab
                            accentWhenChecked: true
                            horizontalAlignment: Text.AlignHCenter
                        }
                        width: implicitWidth
                    }
                }
            }
        }
        SwipeView {
            id: pages
            objectName: "platformPages"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            currentIndex: bar.currentIndex
            Repeater {
                model: root.platforms
                Flickable {
                    id: page
                    required property var modelData
                    contentHeight: content.implicitHeight + 32
                    clip: true
                    ColumnLayout {
                        id: content
                        x: 16
                        y: 16
                        width: page.width - 32
                        spacing: 16
                        ManualPlatformHelp {
                            objectName: "platformCard_" + page.modelData.tab
                            Layout.fillWidth: true
                            icon: page.modelData.icon
                            title: root.tr(page.modelData.prefix + "Title")
                            steps: root.stepTexts(page.modelData.prefix + "Step", 4)
                        }
                        HelpNote {
                            Layout.fillWidth: true
                            icon: "tag"
                            text: root.tr("manualConnectionPortHelp")
                        }
                    }
                }
            }
        }
    }
}
