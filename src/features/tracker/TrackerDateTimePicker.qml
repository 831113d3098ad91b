// Not `pragma ComponentBehavior: Bound`: MonthGrid (Qt 6.4) cannot give a bound delegate its cell's context and
// warns "Cannot set property on internal context" for every day cell of every picker. The delegates here take
// their cell's values as required properties and name outer objects by id, so they read the same unbound.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Features

// The date-and-time choice: a month calendar of the selectable days with month paging, then an hour and a minute
// tumbler in the interface's clock style. `picked` gives the new value; cancelling either step gives nothing.
Item {
    id: root

    signal picked(date value)

    function begin(value) {
        choice.begin(value)
        datePage.open()
    }

    TrackerDateTimePickerState {
        id: choice
        onFinished: value => root.picked(value)
    }

    Dialog {
        id: datePage
        objectName: "datePicker"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        width: Math.min(360, (parent ? parent.width : 360) - 32)
        padding: 12

        ColumnLayout {
            anchors.fill: parent
            spacing: 8
            RowLayout {
                Layout.fillWidth: true
                ToolButton {
                    objectName: "previousMonth"
                    enabled: choice.canPageBack
                    icon.source: "qrc:/assets/icons/chevron_left.svg"
                    onClicked: choice.pageBack()
                }
                Label {
                    objectName: "shownMonth"
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: choice.shownMonthTitle
                    font.pixelSize: Theme.titleMedium
                    font.weight: Font.DemiBold
                }
                ToolButton {
                    objectName: "nextMonth"
                    enabled: choice.canPageForward
                    icon.source: "qrc:/assets/icons/chevron_right.svg"
                    onClicked: choice.pageForward()
                }
            }
            DayOfWeekRow {
                Layout.fillWidth: true
                delegate: Label {
                    textFormat: Text.PlainText
                    required property string shortName
                    text: shortName
                    horizontalAlignment: Text.AlignHCenter
                    color: Theme.surfaceVariantForeground
                    font.pixelSize: 12
                }
            }
            MonthGrid {
                id: grid
                objectName: "monthGrid"
                Layout.fillWidth: true
                // MonthGrid counts months from 0.
                month: choice.shownMonth - 1
                year: choice.shownYear
                // The cells read the grid and the choice by id, as unbound delegates do (see the top of the file).
                // qmllint disable unqualified
                delegate: AbstractButton {
                    id: cell
                    required property int year
                    required property int month
                    required property int day
                    readonly property bool inMonth: month === grid.month
                    // Re-read whenever a choice begins: the range counts from the day it began.
                    readonly property bool selectable: choice.revision >= 0 && inMonth
                                                       && choice.isSelectable(year, month + 1, day)
                    readonly property bool picked: year === choice.pickedYear && month + 1 === choice.pickedMonth
                                                   && day === choice.pickedDay
                    objectName: "day_" + year + "_" + (month + 1) + "_" + day
                    implicitHeight: 36
                    enabled: selectable
                    opacity: inMonth ? 1 : 0
                    hoverEnabled: true
                    background: Rectangle {
                        anchors.centerIn: parent
                        width: Math.min(parent.width, parent.height)
                        height: width
                        radius: width / 2
                        color: cell.picked ? Theme.primary : cell.hovered && cell.enabled
                                ? Theme.withOpacity(Theme.primary, 0.1) : "transparent"
                    }
                    contentItem: Label {
                        textFormat: Text.PlainText
                        text: cell.day
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        color: cell.picked ? Theme.primaryForeground : Theme.surfaceForeground
                        opacity: cell.enabled ? 1 : 0.35
                    }
                    onClicked: choice.pickDate(year, month + 1, day)
                }
                // qmllint enable unqualified
            }
        }

        footer: DialogButtonBox {
            TextButton {
                objectName: "dateCancel"
                text: AppShell.texts.t("cancel", AppShell.texts.language)
                onClicked: datePage.reject()
            }
            FilledButton {
                objectName: "dateOk"
                enabled: choice.datePicked
                text: AppShell.texts.t("ok", AppShell.texts.language)
                onClicked: datePage.accept()
            }
        }
        onAccepted: timePage.open()
    }

    Dialog {
        id: timePage
        objectName: "timePicker"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        title: choice.pickedDateText
        header: DialogTitle { popup: timePage }
        width: Math.min(320, (parent ? parent.width : 320) - 32)

        RowLayout {
            anchors.fill: parent
            spacing: 8
            Item { Layout.fillWidth: true }
            Tumbler {
                id: hours
                objectName: "hourTumbler"
                model: choice.hourLabels
                visibleItemCount: 5
                implicitWidth: 88
            }
            Label {
                textFormat: Text.PlainText
                text: ":"
                font.pixelSize: Theme.titleLarge
            }
            Tumbler {
                id: minutes
                objectName: "minuteTumbler"
                model: choice.minuteLabels
                visibleItemCount: 5
                implicitWidth: 64
            }
            Item { Layout.fillWidth: true }
        }

        footer: DialogButtonBox {
            TextButton {
                objectName: "timeCancel"
                text: AppShell.texts.t("cancel", AppShell.texts.language)
                onClicked: timePage.reject()
            }
            FilledButton {
                objectName: "timeOk"
                text: AppShell.texts.t("ok", AppShell.texts.language)
                onClicked: timePage.accept()
            }
        }
        // A wrapping tumbler shows an index set before it is laid out at its first item: position it once shown.
        onOpened: {
            hours.positionViewAtIndex(choice.initialHour, Tumbler.Center)
            minutes.positionViewAtIndex(choice.initialMinute, Tumbler.Center)
        }
        onAccepted: choice.finish(hours.currentIndex, minutes.currentIndex)
    }
}
