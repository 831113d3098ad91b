import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Features

// The camera's first-time help: closing it with the box ticked keeps it from coming again.
Dialog {
    id: root
    objectName: "streamHelpDialog"

    required property StreamScreenState screenState
    required property AppTexts texts

    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(420, (parent ? parent.width : 420) - 32)
    title: texts.t("streamHelpTitle", texts.language)

    onAboutToShow: dontShow.checked = false

    ColumnLayout {
        width: parent.width
        spacing: 12
        Label {
            textFormat: Text.PlainText
            text: root.texts.t("streamHelpBody", root.texts.language)
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
        }
        // "Your camera is live" is not the whole truth while viewers away from this network cannot connect.
        Label {
            objectName: "streamHelpCloudNotice"
            textFormat: Text.PlainText
            visible: text !== ""
            text: root.screenState.cloudRouteNotice
            color: "#BA1A1A" // the theme's error colour (Material baseline)
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
        }
        CheckBox {
            id: dontShow
            objectName: "dontShowAgain"
            text: root.texts.t("dontShowAgain", root.texts.language)
        }
    }

    footer: DialogButtonBox {
        TextButton {
            objectName: "streamHelpOk"
            text: root.texts.t("ok", root.texts.language)
            // Only OK answers; a dismissal outside changes nothing, so the help comes again next time.
            onClicked: {
                root.screenState.answerStreamHelp(dontShow.checked)
                root.close()
            }
        }
    }
}
