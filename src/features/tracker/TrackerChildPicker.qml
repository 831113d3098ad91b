pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Features

// The child picker: one row per child with its radio mark and an edit button. A row click makes that child
// current and closes; editing and adding keep the picker open, and OK closes it.
Dialog {
    id: root
    objectName: "trackerChildPicker"

    required property AppTexts texts
    required property TrackerChildPickerState picker

    function tr(key) { return root.texts.t(key, root.texts.language) }
    function showError(message) { snackBar.show(message) }

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    title: root.tr("children")
    width: Math.min(460, (parent ? parent.width : 460) - 32)
    height: Math.min(implicitHeight, (parent ? parent.height : 800) - 32)

    ScrollView {
        id: scroller
        anchors.fill: parent
        clip: true
        contentWidth: availableWidth
        implicitHeight: rows.implicitHeight
        // A positioner holds the rows: Qt 6.4's layouts can read a delegate the repeater has just freed.
        Column {
            id: rows
            width: scroller.availableWidth
            Repeater {
                model: root.picker.children
                ItemDelegate {
                    id: row
                    required property var modelData
                    objectName: "childRow"
                    width: parent ? parent.width : 0
                    // Closed first, so that a store failure is told on the screen rather than in a closing picker.
                    function choose() {
                        root.close()
                        root.picker.select(row.modelData.id)
                    }
                    onClicked: row.choose()
                    contentItem: RowLayout {
                        spacing: 8
                        RadioButton {
                            objectName: "childMark"
                            checked: row.modelData.current
                            // The mark shows which child is current; a click on it chooses the row.
                            checkable: false
                            focusPolicy: Qt.NoFocus
                            onClicked: row.choose()
                        }
                        Label {
                            objectName: "childRowName"
                            textFormat: Text.PlainText
                            Layout.fillWidth: true
                            text: row.modelData.name
                            elide: Text.ElideRight
                            color: Theme.surfaceForeground
                        }
                        ToolButton {
                            objectName: "editChild"
                            icon.source: "qrc:/assets/icons/edit.svg"
                            ToolTip.visible: hovered
                            ToolTip.text: root.tr("editChild")
                            onClicked: nameDialog.ask(root.tr("editChild"), row.modelData.name, row.modelData.id)
                        }
                    }
                }
            }
        }
    }

    footer: DialogButtonBox {
        TextButton {
            objectName: "addChild"
            icon.source: "qrc:/assets/icons/add.svg"
            text: root.tr("addChild")
            // Not a closing role: the picker stays open behind the name dialog.
            onClicked: nameDialog.ask(root.tr("addChild"), "", "")
        }
        FilledButton {
            objectName: "childPickerOk"
            text: root.tr("ok")
            onClicked: root.accept()
        }
    }

    SnackBar {
        id: snackBar
        objectName: "childPickerSnackBar"
        parent: scroller
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
    }

    ChildNameDialog {
        id: nameDialog
        texts: root.texts
        property string childId
        function ask(title, name, childId) {
            nameDialog.childId = childId
            nameDialog.begin(title, name)
        }
        onSaved: name => {
            if (!root.visible)
                return
            if (nameDialog.childId)
                root.picker.rename(nameDialog.childId, name)
            else
                root.picker.add(name)
        }
    }
}
