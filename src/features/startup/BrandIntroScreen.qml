import QtQuick
import Velmora.Features
import QtQuick.Layouts
import QtQuick.Controls

// The brand intro shown while the app starts: the rocking mark, the name, the tagline, the accents and one
// feature sentence.
Item {
    id: root
    objectName: "BrandIntroScreen"
    required property StartupGateState gate
    required property AppTexts texts

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 24
        spacing: 0

        Item { Layout.fillHeight: true }

        ColumnLayout {
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: 420
            Layout.fillWidth: true
            spacing: 0
            FriendlyStartupMark {
                Layout.alignment: Qt.AlignHCenter
                size: 152
            }
            Item { implicitHeight: 24 }
            Label {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: "Velmora"
                horizontalAlignment: Text.AlignHCenter
                font.pixelSize: Theme.displaySmall
                font.weight: Font.ExtraBold
                color: Theme.primary
            }
            Item { implicitHeight: 10 }
            Label {
                objectName: "tagline"
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: root.texts.t("brandTagline", root.texts.language)
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                font.pixelSize: Theme.titleMedium
                font.weight: Font.Medium
                color: Theme.surfaceVariantForeground
            }
            Item { implicitHeight: 22 }
            BabyAccentRow {
                Layout.alignment: Qt.AlignHCenter
                compact: false
            }
        }

        Item { Layout.fillHeight: true }

        StartupFeatureCard {
            Layout.alignment: Qt.AlignHCenter
            Layout.fillWidth: true
            Layout.maximumWidth: 460
            text: root.gate.featureText
        }
    }
}
