pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Velmora.Features

// Shows the brand intro, then the onboarding or the home screen, as the gate's state says; every switch
// cross-fades over 360 ms (the incoming view eases out, the outgoing one eases in). This is the base of the
// navigation stack, so screens pushed above it stay when it switches.
//
// The onboarding and the home are made from their files, loaded in the background as soon as the gate knows which
// one follows the intro: they bring in most of the app's views, and loading those with the gate would hold back
// the intro's first frame.
Item {
    id: root
    objectName: "StartupGate"
    required property StartupGateState gate
    required property AppTexts texts
    property Item currentItem
    // Loaded page components by page, and a page the gate switched to before its component was ready.
    property var pageComponents: ({})
    property int waitingPage: -1
    property bool waitingAnimated

    // Start-up tests and benchmarks read when a page is up (QT_LOGGING_RULES="velmora.features.info=true").
    LoggingCategory {
        id: startupLog
        name: "velmora.features"
        defaultLogLevel: LoggingCategory.Warning
    }

    Component {
        id: intro
        BrandIntroScreen { gate: root.gate; texts: root.texts }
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

    function pageFile(page) {
        return page === StartupGateState.Home ? "HomeScreen.qml" : "OnboardingScreen.qml"
    }

    function componentFor(page) {
        if (page === StartupGateState.Intro)
            return intro
        let component = root.pageComponents[page]
        if (!component) {
            component = Qt.createComponent(Qt.resolvedUrl(pageFile(page)), Component.Asynchronous, root)
            root.pageComponents[page] = component
            component.statusChanged.connect(() => {
                if (root.waitingPage === page && component.status !== Component.Loading)
                    root.show(page, root.waitingAnimated)
            })
        }
        return component
    }

    function propertiesFor(page, animated) {
        const properties = { width: root.width, height: root.height, opacity: animated ? 0 : 1 }
        if (page === StartupGateState.Home)
            properties.navigation = root.StackView.view
        return properties
    }

    function show(page, animated) {
        const component = componentFor(page)
        if (component.status === Component.Loading) {
            root.waitingPage = page
            root.waitingAnimated = animated
            return
        }
        root.waitingPage = -1
        if (component.status !== Component.Ready) {
            console.error("Cannot show the start-up page:", component.errorString())
            return
        }
        const incoming = component.createObject(root, propertiesFor(page, animated))
        incoming.width = Qt.binding(() => root.width)
        incoming.height = Qt.binding(() => root.height)
        const outgoing = root.currentItem
        root.currentItem = incoming
        console.info(startupLog, "start-up page shown:", incoming.objectName)
        if (!animated)
            return
        fadeIn.createObject(root, { target: incoming })
        if (outgoing)
            fadeOut.createObject(root, { target: outgoing })
    }

    // Told once, as the first page shows, when the load kept stored data aside that it could not read. Made only
    // then: a start that has nothing to tell does not build the dialog before its first frame.
    Component {
        id: unreadableDataNotice
        Dialog {
            id: notice
            objectName: "unreadableDataNotice"
            parent: Overlay.overlay
            anchors.centerIn: parent
            width: Math.min(parent ? parent.width - 32 : 360, 420)
            modal: true
            property alias text: noticeText.text
            Label {
                id: noticeText
                objectName: "unreadableDataNoticeText"
                width: parent.width
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
            }
            footer: DialogButtonBox {
                TextButton {
                    objectName: "unreadableDataNoticeOk"
                    text: root.texts.t("ok", root.texts.language)
                    onClicked: notice.close()
                }
            }
            Component.onCompleted: open()
            onClosed: destroy()
        }
    }

    function tellOfUnreadableData() {
        const notice = root.gate.takeUnreadableDataNotice()
        if (notice.length === 0)
            return
        unreadableDataNotice.createObject(root, { text: notice })
    }

    Connections {
        target: root.gate
        function onPageChanged() {
            root.show(root.gate.page, true)
            root.tellOfUnreadableData()
        }
        function onUpcomingPageChanged() { root.componentFor(root.gate.upcomingPage) }
    }

    Component.onCompleted: {
        show(gate.page, false)
        gate.start()
    }
}
