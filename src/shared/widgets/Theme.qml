pragma Singleton
import QtQuick

// The one place that holds the app's colours and type sizes: a light scheme made from the seed colour #2F7D73
// (Material 3 tonal roles; "xForeground" is the colour drawn on x), warm page and app-bar backgrounds, white flat cards and 8-pixel corners.
QtObject {
    readonly property color seed: "#2F7D73"
    readonly property color primary: "#006A60"
    readonly property color primaryForeground: "#FFFFFF"
    readonly property color primaryContainer: "#9EF2E4"
    readonly property color primaryContainerForeground: "#00201C"
    readonly property color secondary: "#4A635F"
    readonly property color secondaryContainer: "#CCE8E2"
    readonly property color secondaryContainerForeground: "#05201C"
    readonly property color tertiary: "#456179"
    readonly property color surface: "#FFFBF5"
    readonly property color surfaceForeground: "#191C1B"
    readonly property color surfaceVariantForeground: "#3F4947"
    readonly property color outline: "#6F7977"
    readonly property color outlineVariant: "#BEC9C6"
    readonly property color background: "#FFFBF5"
    readonly property color appBarBackground: "#FFFBF5"
    readonly property color card: "#FFFFFF"
    readonly property color surfaceContainerHighest: "#E6E2DB"
    readonly property real cornerRadius: 8

    // Material 3 type scale, in logical pixels.
    readonly property real displayLarge: 57
    readonly property real displaySmall: 36
    readonly property real titleLarge: 22
    readonly property real titleMedium: 16
    readonly property real bodyMedium: 14

    // Bottom sheets: full width up to this, centred beyond it.
    readonly property real sheetMaxWidth: 640
    function sheetWidth(available) {
        return Math.min(available, sheetMaxWidth)
    }

    function withOpacity(c, opacity) {
        return Qt.rgba(c.r, c.g, c.b, c.a * opacity)
    }
}
