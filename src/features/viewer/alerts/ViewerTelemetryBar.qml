import QtQuick
import Velmora.Features

// The viewer's level bar is the camera's: filled to the level, red at or over its threshold, else green, on a
// faint track.
TelemetryBar {
}
