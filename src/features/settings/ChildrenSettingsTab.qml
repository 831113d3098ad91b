pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Features

// The children tab: one card per child (the current one marked and selected), tap to choose, rename, remove, and
// add a child.
SettingsTabPage {
    id: root
    required property ChildrenSettingsState childProfiles
    required property AppTexts texts

    function tr(key) { return root.texts.t(key, root.texts.language) }

    RowLayout {
        width: parent ? parent.width : implicitWidth
        Label {
            textFormat: Text.PlainText
            text: root.tr("children")
            font.pixelSize: Theme.titleLarge
            color: Theme.surfaceForeground
            Layout.fillWidth: true
        }
        ToolButton {
            objectName: "childrenHelpButton"
            implicitWidth: 40
            implicitHeight: 40
            padding: 8
            contentItem: SvgPicture { source: ":/assets/icons/help.svg"; color: Theme.surfaceVariantForeground }
            ToolTip.visible: hovered
            ToolTip.text: root.tr("childProfilesHelpTitle")
            onClicked: helpDialog.createObject(root, { title: root.tr("childProfilesHelpTitle"),
                                                       text: root.tr("childProfilesHelpBody"), texts: root.texts })
        }
    }
    Label {
        textFormat: Text.PlainText
        width: parent ? parent.width : implicitWidth
        text: root.tr("childrenHelp")
        color: Theme.surfaceVariantForeground
        wrapMode: Text.WordWrap
    }
    Column {
        width: parent ? parent.width : implicitWidth
        spacing: 8
        Repeater {
            model: root.childProfiles.profiles
            Rectangle {
                id: card
                required property var modelData
                required property int index
                objectName: "childCard_" + index
                width: parent ? parent.width : 0
                implicitHeight: row.implicitHeight
                radius: Theme.cornerRadius
                color: card.modelData.current ? Theme.secondaryContainer : Theme.card
                border.color: Theme.outlineVariant

                SettingsListRow {
                    id: row
                    objectName: "childRow_" + card.index
                    width: parent.width
                    leftPadding: 16
                    iconName: card.modelData.current ? "child_care" : "child_care_outlined"
                    title: card.modelData.name
                    subtitle: root.tr(card.modelData.current ? "currentChild" : "tapToSelectChild")
                    highlighted: card.modelData.current
                    onClicked: root.childProfiles.selectChild(card.modelData.id)
                    ToolButton {
                        objectName: "editChild_" + card.index
                        implicitWidth: 40
                        implicitHeight: 40
                        padding: 8
                        contentItem: SvgPicture { source: ":/assets/icons/edit.svg"; color: Theme.surfaceVariantForeground }
                        ToolTip.visible: hovered
                        ToolTip.text: root.tr("editChild")
                        onClicked: {
                            nameDialog.childId = card.modelData.id
                            nameDialog.begin(root.tr("editChild"), card.modelData.name)
                        }
                    }
                    ToolButton {
                        objectName: "removeChild_" + card.index
                        implicitWidth: 40
                        implicitHeight: 40
                        padding: 8
                        enabled: root.childProfiles.canRemove
                        opacity: enabled ? 1 : 0.38
                        contentItem: SvgPicture { source: ":/assets/icons/delete.svg"; color: Theme.surfaceVariantForeground }
                        ToolTip.visible: hovered
                        ToolTip.text: root.tr("removeChild")
                        onClicked: root.childProfiles.removeChild(card.modelData.id)
                    }
                }
            }
        }
    }
    FilledButton {
        objectName: "addChildButton"
        icon.source: "qrc:/assets/icons/add.svg"
        text: root.tr("addChild")
        onClicked: {
            nameDialog.childId = ""
            nameDialog.begin(root.tr("addChild"), "")
        }
    }

    // The name as typed; the app state trims it.
    ChildNameDialog {
        id: nameDialog
        property string childId
        texts: root.texts
        onSaved: name => {
            if (nameDialog.childId === "")
                root.childProfiles.addChild(name)
            else
                root.childProfiles.renameChild(nameDialog.childId, name)
        }
    }
    Component {
        id: helpDialog
        SettingsInfoDialog {}
    }
}
