pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Velmora.Features

// The entry dialog of one quick action: the rows of that action, at most 460 pixels wide, scrolling when taller
// than the window. Save is always enabled and accepts; Cancel, Escape and a click outside store nothing.
Dialog {
    id: root
    objectName: "trackerEntryDialog"

    required property AppTexts texts
    readonly property alias dialogState: dialogState

    signal photoOpened(string path)

    function tr(key) { return root.texts.t(key, root.texts.language) }

    TrackerEntryDialogState { id: dialogState }

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    title: root.tr("tracker" + dialogState.action)
    header: DialogTitle { popup: root }
    readonly property real dialogWidth: Math.min(460, (parent ? parent.width : 460) - 32)
    width: dialogWidth
    height: Math.min(implicitHeight, (parent ? parent.height : 800) - 32)

    footer: DialogButtonBox {
        TextButton {
            objectName: "entryCancel"
            text: root.tr("cancel")
            onClicked: root.reject()
        }
        FilledButton {
            objectName: "entrySave"
            text: root.tr("save")
            onClicked: root.accept()
        }
    }

    ScrollView {
        id: scroller
        anchors.fill: parent
        objectName: "entryScroll"
        clip: true
        contentWidth: availableWidth
        implicitHeight: rows.implicitHeight

        ColumnLayout {
            id: rows
            width: scroller.availableWidth
            spacing: 12

            // Every action shows the time row; a sleep is stored at its end instead.
            DateTimeTile {
                objectName: "entryTimeTile"
                Layout.fillWidth: true
                label: root.tr("trackerTime")
                valueText: dialogState.entryTimeText
                value: dialogState.entryTime
                onValuePicked: picked => dialogState.entryTime = picked
            }
            DateTimeTile {
                objectName: "sleepStartTile"
                visible: dialogState.showsSleep
                Layout.fillWidth: true
                label: root.tr("sleepStart")
                valueText: dialogState.sleepStartText
                value: dialogState.sleepStart
                onValuePicked: picked => dialogState.sleepStart = picked
            }
            DateTimeTile {
                objectName: "sleepEndTile"
                visible: dialogState.showsSleep
                Layout.fillWidth: true
                label: root.tr("sleepEnd")
                valueText: dialogState.sleepEndText
                value: dialogState.sleepEnd
                onValuePicked: picked => dialogState.sleepEnd = picked
            }

            // Each field's label stands above it and stays while the user types.
            FieldLabel {
                objectName: "feedingKindLabel"
                visible: dialogState.showsFeeding
                Layout.fillWidth: true
                text: root.tr("feedingType")
            }
            ComboBox {
                id: feedingKind
                objectName: "feedingKind"
                visible: dialogState.showsFeeding
                Layout.fillWidth: true
                Layout.topMargin: -8
                model: dialogState.feedingKinds
                displayText: root.tr("feedingType" + dialogState.feedingType)
                currentIndex: dialogState.feedingTypeIndex
                delegate: ItemDelegate {
                    id: feedingItem
                    required property string modelData
                    required property int index
                    width: feedingKind.width
                    text: root.tr("feedingType" + modelData)
                    contentItem: ControlText { control: feedingItem }
                    highlighted: feedingKind.highlightedIndex === index
                }
                onActivated: index => dialogState.feedingType = dialogState.feedingKinds[index]
            }
            FieldLabel {
                objectName: "milkFieldLabel"
                visible: dialogState.showsMilkAmount
                Layout.fillWidth: true
                text: root.tr(dialogState.milkKey)
            }
            TextField {
                objectName: "milkField"
                visible: dialogState.showsMilkAmount
                Layout.fillWidth: true
                Layout.topMargin: -8
                text: dialogState.milkText
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                onTextEdited: dialogState.milkText = text
            }

            CheckBox {
                objectName: "diaperWet"
                visible: dialogState.showsDiaper
                text: root.tr("diaperWet")
                checked: dialogState.wet
                onToggled: dialogState.wet = checked
            }
            CheckBox {
                objectName: "diaperDirty"
                visible: dialogState.showsDiaper
                text: root.tr("diaperDirty")
                checked: dialogState.dirty
                onToggled: dialogState.dirty = checked
            }

            FieldLabel {
                objectName: "weightFieldLabel"
                visible: dialogState.showsWeight
                Layout.fillWidth: true
                text: root.tr(dialogState.weightKey)
            }
            TextField {
                objectName: "weightField"
                visible: dialogState.showsWeight
                Layout.fillWidth: true
                Layout.topMargin: -8
                text: dialogState.weightText
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                onTextEdited: dialogState.weightText = text
            }
            FieldLabel {
                objectName: "heightFieldLabel"
                visible: dialogState.showsHeight
                Layout.fillWidth: true
                text: root.tr(dialogState.heightKey)
            }
            TextField {
                objectName: "heightField"
                visible: dialogState.showsHeight
                Layout.fillWidth: true
                Layout.topMargin: -8
                text: dialogState.heightText
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                onTextEdited: dialogState.heightText = text
            }
            FieldLabel {
                objectName: "temperatureFieldLabel"
                visible: dialogState.showsTemperature
                Layout.fillWidth: true
                text: root.tr(dialogState.temperatureKey)
            }
            TextField {
                objectName: "temperatureField"
                visible: dialogState.showsTemperature
                Layout.fillWidth: true
                Layout.topMargin: -8
                text: dialogState.temperatureText
                inputMethodHints: Qt.ImhFormattedNumbersOnly | Qt.ImhPreferNumbers
                onTextEdited: dialogState.temperatureText = text
            }

            FieldLabel {
                objectName: "noteFieldLabel"
                Layout.fillWidth: true
                text: root.tr("trackerNote")
            }
            TextArea {
                objectName: "noteField"
                Layout.fillWidth: true
                Layout.topMargin: -8
                Layout.preferredHeight: Math.max(implicitHeight, 3 * font.pixelSize * 1.4 + topPadding + bottomPadding)
                text: dialogState.note
                wrapMode: TextEdit.Wrap
                onTextChanged: if (text !== dialogState.note) dialogState.note = text
            }

            OutlinedButton {
                objectName: "addImages"
                visible: dialogState.showsPhotos
                icon.source: "qrc:/assets/icons/add_photo_alternate.svg"
                text: root.tr("addImages")
                onClicked: photoPicker.open()
            }
            Flow {
                objectName: "dialogPhotos"
                visible: dialogState.showsPhotos && dialogState.photos.length > 0
                Layout.fillWidth: true
                spacing: 8
                Repeater {
                    model: dialogState.photos
                    AttachmentPreview {
                        required property var modelData
                        photo: modelData
                        compact: true
                        removable: true
                        onOpened: root.photoOpened(modelData.path)
                        onRemoveRequested: dialogState.removePhoto(modelData.path)
                    }
                }
            }
        }
    }

    FileDialog {
        id: photoPicker
        objectName: "photoPicker"
        fileMode: FileDialog.OpenFiles
        nameFilters: ["Images (*.png *.jpg *.jpeg *.gif *.bmp *.webp *.heic)"]
        onAccepted: dialogState.addPhotos(selectedFiles)
    }
}
