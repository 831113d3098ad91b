pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Features

// The routes sheet: a check tile per route (the custom route only when its server is enabled, and changeable only
// when it is configured), the manual connection help, the route help and apply. Ticking a tile may ask first;
// the questions come from `routes` and are shown here one at a time. Apply closes the sheet with the working
// copy; closing it any other way changes nothing. Opened with open().
Drawer {
    id: root

    required property StreamRouteSwitches routes
    required property AppTexts texts

    function tr(key) { return root.texts ? root.texts.t(key, root.texts.language) : key }

    parent: Overlay.overlay
    edge: Qt.BottomEdge
    width: Theme.sheetWidth(parent ? parent.width : 0)
    x: parent ? (parent.width - width) / 2 : 0
    height: Math.min(column.implicitHeight + 18, (parent ? parent.height : 0) * 0.86)
    modal: true
    interactive: false
    background: Rectangle {
        color: Theme.surface
        radius: 16
        Rectangle { // square lower corners
            anchors.bottom: parent.bottom
            width: parent.width
            height: 16
            color: parent.color
        }
    }

    onClosed: if (root.routes) root.routes.dismiss() // after apply this does nothing

    // A route's check tile.
    component RouteTile: CheckDelegate {
        id: tile
        required property string iconName
        required property string subtitle
        required property bool on
        signal requested(bool on)

        Layout.fillWidth: true
        leftPadding: 0
        rightPadding: 0
        checked: tile.on
        // The change may ask first: the box follows the working copy, not the click.
        nextCheckState: function() {
            tile.requested(!tile.on)
            return tile.on ? Qt.Checked : Qt.Unchecked
        }
        contentItem: RowLayout {
            spacing: 16
            SvgPicture {
                Layout.alignment: Qt.AlignVCenter
                implicitWidth: 24
                implicitHeight: 24
                source: ":/assets/icons/" + tile.iconName + ".svg"
                color: tile.enabled ? Theme.surfaceVariantForeground : Theme.outlineVariant
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.rightMargin: tile.indicator ? tile.indicator.width + 8 : 0
                spacing: 2
                Label {
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    text: tile.text
                    wrapMode: Text.WordWrap
                    font.pixelSize: Theme.titleMedium
                    color: tile.enabled ? Theme.surfaceForeground : Theme.outline
                }
                Label {
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    text: tile.subtitle
                    wrapMode: Text.WordWrap
                    font.pixelSize: Theme.bodyMedium
                    color: Theme.surfaceVariantForeground
                }
            }
        }
    }

    Flickable {
        anchors.fill: parent
        contentHeight: column.implicitHeight + 18
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: column
            x: 18
            y: 18
            width: parent.width - 36
            spacing: 4

            Label {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: root.tr("connectionMethods")
                font.pixelSize: Theme.titleLarge
                color: Theme.surfaceForeground
            }
            Label {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                Layout.bottomMargin: 8
                text: root.tr("connectionMethodsHelp")
                wrapMode: Text.WordWrap
                color: Theme.surfaceVariantForeground
            }
            RouteTile {
                objectName: "cloudTile"
                text: root.tr("connectionCloud")
                subtitle: root.tr("connectionCloudHelp")
                iconName: "cloud"
                on: root.routes ? root.routes.cloud : false
                onRequested: value => root.routes.setCloud(value)
            }
            RouteTile {
                objectName: "localTile"
                text: root.tr("connectionLocalNetwork")
                subtitle: root.tr("connectionLocalNetworkHelp")
                iconName: "lan"
                on: root.routes ? root.routes.local : false
                onRequested: value => root.routes.setLocal(value)
            }
            RouteTile {
                objectName: "directTile"
                text: root.tr("connectionDirect")
                subtitle: root.tr("connectionDirectUnsupportedHelp")
                iconName: "wifi_tethering"
                on: root.routes ? root.routes.direct : false
                onRequested: value => root.routes.setDirect(value)
            }
            RouteTile {
                objectName: "customTile"
                visible: root.routes ? root.routes.customShown : false
                enabled: root.routes ? root.routes.customConfigured : false
                text: root.tr("customStreamingServer")
                subtitle: root.routes ? root.tr(root.routes.customHelpKey) : ""
                iconName: "dns"
                on: root.routes ? root.routes.custom : false
                onRequested: value => root.routes.setCustom(value)
            }
            MenuSeparator { Layout.fillWidth: true }
            ItemDelegate {
                id: manualTile
                objectName: "manualTile"
                Layout.fillWidth: true
                leftPadding: 0
                rightPadding: 0
                contentItem: RowLayout {
                    spacing: 16
                    SvgPicture {
                        implicitWidth: 24
                        implicitHeight: 24
                        source: ":/assets/icons/edit_location.svg"
                        color: Theme.surfaceVariantForeground
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Label {
                            textFormat: Text.PlainText
                            Layout.fillWidth: true
                            text: root.tr("manualConnectionMethod")
                            font.pixelSize: Theme.titleMedium
                            color: Theme.surfaceForeground
                        }
                        Label {
                            textFormat: Text.PlainText
                            Layout.fillWidth: true
                            text: root.tr("manualConnectionMethodHelp")
                            wrapMode: Text.WordWrap
                            font.pixelSize: Theme.bodyMedium
                            color: Theme.surfaceVariantForeground
                        }
                    }
                    SvgPicture {
                        implicitWidth: 24
                        implicitHeight: 24
                        source: ":/assets/icons/chevron_right.svg"
                        color: Theme.surfaceVariantForeground
                    }
                }
                onClicked: manualHelp.open()
            }
            OutlinedButton {
                id: helpButton
                objectName: "routeHelpButton"
                Layout.fillWidth: true
                Layout.topMargin: 8
                text: root.tr("connectionHelpTitle")
                contentItem: IconButtonContent {
                    icon: "help_outline"
                    text: helpButton.text
                    font: helpButton.font
                    color: Theme.primary
                }
                onClicked: connectionHelp.open()
            }
            FilledButton {
                id: applyButton
                objectName: "applyRoutes"
                Layout.fillWidth: true
                text: root.tr("apply")
                contentItem: IconButtonContent {
                    icon: "check"
                    text: applyButton.text
                    font: applyButton.font
                    color: Theme.primaryForeground
                }
                onClicked: {
                    root.routes.apply()
                    root.close()
                }
            }
        }
    }

    // The open question of the working copy, if any, one dialog each; a dialog goes when it has closed.
    Component {
        id: questionDialog
        RouteDialog {
            objectName: "routeQuestion"
            texts: root.texts
            onManualHelpRequested: manualHelp.open()
            onClosed: destroy()
        }
    }
    Connections {
        target: root.routes
        function onQuestionChanged() {
            if (!root.routes.question)
                return
            const dialog = questionDialog.createObject(root.contentItem, { question: root.routes.question }) as RouteDialog
            dialog.open()
        }
    }

    ManualConnectionHelpScreen {
        id: manualHelp
        objectName: "manualHelp"
        texts: root.texts
    }
    ConnectionHelpScreen {
        id: connectionHelp
        objectName: "connectionHelp"
        texts: root.texts
    }
}
