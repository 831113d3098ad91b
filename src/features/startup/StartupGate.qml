pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Velmora.Features

// Shows the brand intro, then the onboarding or the home screen, as the gate's state says; every switch
// cross-fades over 360 ms (the incoming view eases out, the outgoing one eases in). This is the base of the
// navigation stack, so screens pushed above it stay when it switches.
Item {
    id: root
    objectName: "StartupGate"
    required property StartupGateState gate
    required property AppTexts texts
    property Item currentItem

    Component {
        id: intro
        BrandIntroScreen { gate: root.gate; texts: root.texts }
    }
    Component {
        id: onboarding
        OnboardingScreen {}
    }
    Component {
        id: home
        HomeScreen { navigation: root.StackView.view }
    }
    Component {
        id: fadeIn
        NumberAnimation {
            property: "opacity"; to: 1; duration: 360; easing.type: Easing.OutCubic
            running: true
            onFinished: destroy()
        }
    }
    Component {
        id: fadeOut
        NumberAnimation {
            property: "opacity"; to: 0; duration: 360; easing.type: Easing.InCubic
            running: true
            onFinished: { target.destroy(); destroy() }
        }
    }

    function componentFor(page) {
        if (page === StartupGateState.Onboarding)
            return onboarding
        if (page === StartupGateState.Home)
            return home
        return intro
    }

    function show(page, animated) {
        const incoming = componentFor(page).createObject(root, { width: root.width, height: root.height,
                                                                 opacity: animated ? 0 : 1 })
        incoming.width = Qt.binding(() => root.width)
        incoming.height = Qt.binding(() => root.height)
        const outgoing = root.currentItem
        root.currentItem = incoming
        if (!animated)
            return
        fadeIn.createObject(root, { target: incoming })
        if (outgoing)
            fadeOut.createObject(root, { target: outgoing })
    }

    Connections {
        target: root.gate
        function onPageChanged() { root.show(root.gate.page, true) }
    }

    Component.onCompleted: {
        show(gate.page, false)
        gate.start()
    }
}
