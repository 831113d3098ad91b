import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Velmora.Features

// The root view: the app's look, title and language, and the navigation stack whose base is the start-up gate.
ApplicationWindow {
    id: root
    objectName: "mainWindow"
    width: 420
    height: 760
    visible: true
    title: "Velmora"
    color: Theme.background

    // Right-to-left languages mirror the whole window: its content and the popups on its overlay.
    LayoutMirroring.enabled: AppShell.texts.rightToLeft
    LayoutMirroring.childrenInherit: true

    // Sentence case throughout: the style's all-caps buttons and tabs are not of the brand's button family.
    font.capitalization: Font.MixedCase

    Material.theme: Material.Light
    Material.primary: Theme.primary
    Material.accent: Theme.primary
    Material.background: Theme.background
    Material.foreground: Theme.surfaceForeground

    StackView {
        id: navigation
        objectName: "navigation"
        anchors.fill: parent
        initialItem: StartupGate {
            gate: AppShell.gate
            texts: AppShell.texts
        }
    }
}
