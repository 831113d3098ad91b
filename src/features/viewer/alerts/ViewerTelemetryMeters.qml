import QtQuick
import Velmora.Features

// The viewer's sound and motion meters, the camera's in their full form (controls sheet: labels and per cent on a
// dark panel) or compact form (picture-in-picture: icons and bars). With `tappable`, a tap anywhere on them emits
// tapped() (the controls sheet opens the alerts sheet with it).
TelemetryMeters {
    id: root

    property bool tappable: false
    signal tapped()

    TapHandler {
        objectName: "metersTap"
        enabled: root.tappable
        onTapped: root.tapped()
    }
}
