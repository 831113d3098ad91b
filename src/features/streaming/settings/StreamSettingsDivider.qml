pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts

// A thin line between groups of a settings page.
Rectangle {
    Layout.fillWidth: true
    Layout.topMargin: 8
    Layout.bottomMargin: 8
    implicitHeight: 1
    color: Qt.rgba(0, 0, 0, 0.12)
}
