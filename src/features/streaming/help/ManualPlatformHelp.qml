import QtQuick
import Velmora.Features

// One platform's manual connection card: built like a connection help card, with the same flow for every
// platform: the camera, the hotspot, the typed address, the viewer's devices.
ConnectionHelpSection {
    flowIcons: ["videocam", "wifi_tethering", "edit_location", "devices"]
}
