pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Velmora.Features

// Shows what the pairing flows ask and say over the home screen: the add-camera sheet, the route choice, the
// confirmations, the address and code forms, the QR scanner notice, the LAN search screen, the connecting dialog
// and the snack bar.
Item {
    id: root
    required property PairingFlows flows
    required property AppTexts texts
    // A camera was paired; the home opens the viewer on it and shows the notice there.
    signal viewerRequested(var item, string notice)

    function componentFor(kind) {
        switch (kind) {
        case PairingQuestion.AddCamera: return addSheet
        case PairingQuestion.RouteChoice: return routeChoice
        case PairingQuestion.CustomServer:
        case PairingQuestion.DirectRoute:
        case PairingQuestion.LinkUnreachable: return confirmation
        case PairingQuestion.LocalAddress:
        case PairingQuestion.ManualCode: return form
        case PairingQuestion.QrScanner: return scanner
        case PairingQuestion.LocalSearch: return localSearch
        }
        return null
    }

    function show(question) {
        const component = componentFor(question.kind)
        if (component)
            component.createObject(root, { question: question })
        else
            question.release()
    }

    Connections {
        target: root.flows
        function onQuestionAsked(question) { root.show(question) }
        function onLoadingShown(handle) { connecting.createObject(root, { handle: handle }) }
        function onSnackRequested(text) { snack.show(text) }
        function onViewerRequested(item, notice) { root.viewerRequested(item, notice) }
    }

    Component { id: addSheet; AddCameraSheet { texts: root.texts } }
    Component { id: routeChoice; RouteChoiceDialog {} }
    Component { id: confirmation; PairingConfirmDialog { texts: root.texts } }
    Component { id: form; PairingFormDialog { texts: root.texts } }
    Component { id: connecting; ConnectingDialog { texts: root.texts } }
    Component {
        id: scanner
        Popup {
            id: scannerPopup
            required property PairingQuestion question
            objectName: "qrScannerPopup"
            parent: Overlay.overlay
            width: parent ? parent.width : 0
            height: parent ? parent.height : 0
            padding: 0
            modal: true
            visible: true
            closePolicy: Popup.CloseOnEscape
            QrScannerScreen {
                anchors.fill: parent
                texts: root.texts
                onBackRequested: scannerPopup.close()
            }
            // The scanner never reads a code in this edition: it always closes with nothing.
            onClosed: {
                // This dialog goes first: the question's deletion is queued after it.
                const asked = question
                destroy()
                if (asked)
                    asked.release()
            }
        }
    }

    Component {
        id: localSearch
        Popup {
            id: searchPopup
            required property PairingQuestion question
            objectName: "localSearchPopup"
            parent: Overlay.overlay
            width: parent ? parent.width : 0
            height: parent ? parent.height : 0
            padding: 0
            modal: true
            visible: true
            closePolicy: Popup.CloseOnEscape
            LocalStreamSearchScreen {
                anchors.fill: parent
                texts: root.texts
                screenState: LocalStreamSearchScreenState {
                    appState: root.flows.appState
                    // The screen closes with the chosen camera's pairing text, which the flow connects.
                    onPairingChosen: text => {
                        searchPopup.question.submit(text)
                        searchPopup.close()
                    }
                }
                onBackRequested: searchPopup.close()
            }
            onClosed: {
                // This dialog goes first: the question's deletion is queued after it.
                const asked = question
                destroy()
                if (asked)
                    asked.release()
            }
        }
    }

    SnackBar {
        id: snack
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
    }
}
