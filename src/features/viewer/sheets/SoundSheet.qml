pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Features

// The lullaby sheet (with its drop-down of the camera's lullabies) or the white-noise sheet: the volume, a stop
// timer, Stop and Play. Play and Stop close it and act; another close keeps what the slider did. The rules are
// the sheet state's (LullabySheetState or WhiteNoiseSheetState).
BottomSheet {
    id: root

    required property SoundSheetState sheet
    property AppTexts texts
    /// The texts and icon of this sound: the title key, the two button keys, the play icon while nothing plays.
    required property string titleKey
    required property string stopKey
    required property string playKey
    required property string playIcon
    /// The lullaby sheet gives its state here too, for the list of lullabies.
    property LullabySheetState lullabySheet: null

    function tr(key) { return root.texts ? root.texts.t(key, root.texts.language) : key }

    height: Math.min(column.implicitHeight + topPadding + bottomPadding, parent ? parent.height : 800)
    leftPadding: 18
    rightPadding: 18
    topPadding: 16
    bottomPadding: 18
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onAboutToShow: root.sheet.load()

    ColumnLayout {
        id: column
        anchors.fill: parent
        spacing: 12

        Label {
            textFormat: Text.PlainText
            text: root.tr(root.titleKey)
            font.pixelSize: Theme.titleLarge
            font.weight: Font.DemiBold
        }
        ComboBox {
            id: choice
            objectName: "lullabyChoice"
            visible: root.lullabySheet !== null
            Layout.fillWidth: true
            model: root.lullabySheet ? root.lullabySheet.items : []
            currentIndex: root.lullabySheet ? root.lullabySheet.selectedIndex : -1
            // The label above the field, as a text field's.
            topInset: 14
            topPadding: 20
            Label {
                textFormat: Text.PlainText
                x: 12
                y: 0
                text: root.tr("selectedLullaby")
                font.pixelSize: 12
                color: Theme.primary
            }
            displayText: currentIndex >= 0 ? choice.nameOf(root.lullabySheet.items[currentIndex]) : ""
            delegate: ItemDelegate {
                id: lullabyItem
                required property var modelData
                required property int index
                objectName: "lullabyItem" + index
                width: choice.width
                text: choice.nameOf(modelData)
                contentItem: ControlText { control: lullabyItem }
                highlighted: choice.highlightedIndex === index
            }
            function nameOf(item) { return item && item.name ? item.name : root.tr("lullaby") }
            onActivated: (index) => {
                root.lullabySheet.selectedId = root.lullabySheet.items[index].id
                // A choice made here replaces the binding; the state's choice leads again.
                choice.currentIndex = Qt.binding(() => root.lullabySheet ? root.lullabySheet.selectedIndex : -1)
            }
        }
        Label {
            objectName: "volumeText"
            textFormat: Text.PlainText
            text: root.tr("volume") + ": " + root.sheet.volumePercent + "%"
        }
        Slider {
            objectName: "volumeSlider"
            Layout.fillWidth: true
            from: 0
            to: 1
            value: root.sheet.sliderValue
            onMoved: root.sheet.volume = value
            onPressedChanged: {
                if (!pressed)
                    root.sheet.releaseVolume(value)
            }
        }
        Label { textFormat: Text.PlainText; text: root.tr("timer"); font.weight: Font.DemiBold }
        Segments {
            objectName: "timerChoice"
            current: root.sheet.timerMinutes
            options: [{ value: 0, text: root.tr("noTimer") }, { value: 5, text: "5m" },
                      { value: 15, text: "15m" }, { value: 30, text: "30m" }]
            onChosen: (value) => root.sheet.timerMinutes = value
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 8
            spacing: 12
            OutlinedButton {
                objectName: "soundStop"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                text: root.tr(root.stopKey)
                icon.source: "qrc:/assets/icons/stop.svg"
                onClicked: {
                    root.close()
                    root.sheet.stop()
                }
            }
            FilledButton {
                objectName: "soundPlay"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                text: root.tr(root.playKey)
                icon.source: "qrc:/assets/icons/" + (root.sheet.playing ? "restart_alt" : root.playIcon) + ".svg"
                onClicked: {
                    root.close()
                    root.sheet.play()
                }
            }
        }
    }
}
