import QtQuick
import Velmora.Features
import QtQuick.Layouts
import QtQuick.Controls

// One sentence about what the app can do, on a tinted card with a sparkle.
Rectangle {
    id: root
    property string text

    implicitWidth: row.implicitWidth + 28
    implicitHeight: row.implicitHeight + 24
    radius: Theme.cornerRadius
    color: Theme.withOpacity(Theme.primaryContainer, 0.72)
    border.width: 1
    border.color: Theme.withOpacity(Theme.primary, 0.12)

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 14
        anchors.topMargin: 12
        anchors.bottomMargin: 12
        spacing: 10
        SvgPicture {
            Layout.preferredWidth: 22
            Layout.preferredHeight: 22
            source: ":/assets/icons/auto_awesome.svg"
            color: Theme.primaryContainerForeground
        }
        Label {
            objectName: "featureText"
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: root.text
            wrapMode: Text.WordWrap
            font.pixelSize: Theme.bodyMedium
            font.weight: Font.Bold
            color: Theme.primaryContainerForeground
        }
    }
}
