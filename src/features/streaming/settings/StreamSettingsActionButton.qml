pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Features

// A button of the stream settings sheets with an icon (an SVG of assets/icons or a drawn one) and a label of up to
// two lines; a busy indicator replaces the icon while it works.
Button {
    id: action
    property string iconName // an SVG of assets/icons
    property string drawnIcon // an EditorActionIcon kind, for icons the font lacks
    property bool working: false
    readonly property color labelColor: !action.enabled ? Qt.rgba(0, 0, 0, 0.38)
                                                        : (action.highlighted ? "white" : Theme.primary)
    Layout.fillWidth: true
    contentItem: RowLayout {
        spacing: 6
        BusyIndicator {
            visible: action.working
            running: action.working
            Layout.preferredWidth: 18
            Layout.preferredHeight: 18
        }
        SvgPicture {
            visible: !action.working && action.iconName.length > 0
            source: ":/assets/icons/" + action.iconName + ".svg"
            color: action.labelColor
            Layout.preferredWidth: 18
            Layout.preferredHeight: 18
        }
        EditorActionIcon {
            visible: !action.working && action.drawnIcon.length > 0
            kind: action.drawnIcon
            color: action.labelColor
        }
        Label {
            textFormat: Text.PlainText
            text: action.text
            color: action.labelColor
            // Two lines before an ellipsis: two actions share a row on a narrow window.
            wrapMode: Text.WordWrap
            maximumLineCount: 2
            elide: Text.ElideRight
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
        }
    }
}
