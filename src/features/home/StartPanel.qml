pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Features

// Turns this computer into the camera station: the tagline and the accent row that opens the feature tour (only
// when there is room), and the start button.
Item {
    id: root

    property bool compact: false
    required property AppTexts texts
    // The start button, for the first-run coach to frame.
    readonly property alias startButton: start
    signal startRequested()

    implicitHeight: column.implicitHeight + (compact ? 16 : 40)

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.margins: root.compact ? 12 : 20
        spacing: root.compact ? 8 : 16

        Label {
            objectName: "startTagline"
            textFormat: Text.PlainText
            visible: !root.compact
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: root.texts.t("brandTagline", root.texts.language)
            color: Theme.surfaceVariantForeground
        }
        AbstractButton {
            id: tourTrigger
            objectName: "featureTourButton"
            visible: !root.compact
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: implicitContentWidth + 16
            implicitHeight: implicitContentHeight
            hoverEnabled: true
            ToolTip.visible: hovered
            ToolTip.text: root.texts.t("featureTourTitle", root.texts.language)
            background: Rectangle {
                radius: 16
                color: tourTrigger.hovered ? Theme.withOpacity(Theme.primary, 0.06) : "transparent"
            }
            contentItem: BabyAccentRow { compact: true }
            onClicked: tour.createObject(root)
        }
        FilledButton {
            id: start
            objectName: "startCameraButton"
            Layout.fillWidth: true
            implicitHeight: root.compact ? 44 : 60
            font.pixelSize: root.compact ? Theme.bodyMedium : Theme.titleMedium
            icon.source: "qrc:/assets/icons/child_care.svg"
            text: root.texts.t("startStream", root.texts.language)
            onClicked: root.startRequested()
        }
    }

    Component {
        id: tour
        FeatureTourDialog { texts: root.texts }
    }
}
