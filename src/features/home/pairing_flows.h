#pragma once

#include <chrono>
#include <optional>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include "core/app_state.h"
#include "features/home/loading_handle.h"
#include "features/home/pairing_question.h"
#include "models/stream_history_item.h"
#include "services/server/stream_route.h"
#include "services/streaming/parsed_pairing.h"

Q_DECLARE_METATYPE(StreamHistoryItem)

/**
 * Every road from a pairing input to a saved camera: the add-camera sheet, a pairing text (scanned, pasted,
 * found on the LAN, linked), a typed local-network address and the manual code. Owned by the home screen; lives
 * on the UI thread.
 *
 * Dialogs are PairingQuestions the view answers, the connecting dialog a LoadingHandle, messages snack texts.
 * A flow that waits (for an answer, a lookup, a camera's LAN server) goes on only while this object lives, so a
 * home screen that closes ends its flows silently. A saved camera is handed on with viewerRequested(); the home
 * opens the viewer on it and shows the notice that goes with it there, since the viewer then covers the home.
 */
class PairingFlows : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppState *appState READ appState WRITE setAppState NOTIFY appStateChanged)

public:
    struct Timing
    {
        std::chrono::milliseconds routeLookup { 8000 };
        std::chrono::milliseconds localFetch { 2000 };
    };

    explicit PairingFlows(QObject *parent = nullptr);
    explicit PairingFlows(AppState &appState, QObject *parent = nullptr);

    AppState *appState() const { return _appState; }
    void setAppState(AppState *appState);
    void setTiming(const Timing &timing) { _timing = timing; }

    /// The add-camera sheet and the road the user picks in it.
    Q_INVOKABLE void showAddDialog();
    /// A pairing text from any input: parse, choose a route, then the custom, direct or looked-up road.
    Q_INVOKABLE void connectFromPayload(const QString &text);
    /// A link from outside the app (a watch link, a deep link): as connectFromPayload, but when its camera cannot
    /// be reached the user is told so and may try again; nothing is saved before a route is found.
    Q_INVOKABLE void connectFromLink(const QString &text);
    /// The typed-address dialog, then the local-network road.
    Q_INVOKABLE void manualLocalNetworkConnect();
    /// The manual code dialog, then the manual road.
    Q_INVOKABLE void manualConnect();
    void connectFromLocalNetworkAddress(const QString &address, const QString &code);
    void saveManualCamera(const QString &code, const QString &streamId);
    /// True while a flow waits: for an answer to one of its questions, or behind its connecting dialog.
    bool isBusy() const { return _waits > 0; }

Q_SIGNALS:
    void appStateChanged();
    void questionAsked(PairingQuestion *question);
    void loadingShown(LoadingHandle *handle);
    void snackRequested(const QString &text);
    /// A camera was paired (and saved, as far as the stores allowed): open the viewer on it, showing `notice`
    /// ("camera added", "could not be saved", or empty for nothing to say) on it.
    void viewerRequested(const StreamHistoryItem &item, const QString &notice);
    /// The last waiting flow went on to its end (isBusy() turned false).
    void settled();

private:
    using Answered = std::function<void(const PairingAnswer &)>;

    void _ask(PairingQuestion::Kind kind, const QString &title, const QString &text, const QVariantList &options,
        Answered answered);
    void _chooseConnection(const ParsedPairing &pairing, std::function<void(const ParsedPairing &)> chosen);
    void _openCustomStreamingViewer(const ParsedPairing &pairing);
    void _prepareDirectConnection();
    void _connect(const QString &text, bool offerRetry);
    void _lookUpAndSave(const ParsedPairing &pairing, bool offerRetry = false);
    void _finishLookup(const ParsedPairing &pairing, LoadingHandle *loading, const std::optional<StreamRoute> &route,
        bool offerRetry);
    void _tryCandidates(QList<QUrl> candidates, const QString &code, LoadingHandle *loading);
    void _finishLocalSearch(LoadingHandle *loading, const std::optional<QString> &payload);
    void _save(const StreamHistoryItem &item, bool announce);
    LoadingHandle *_showLoadingDialog(const QString &message);
    void _showSnack(const QString &text);
    QString _text(const QString &key) const;
    /// Counts `step` as a wait of a flow until it is gone or the returned function runs, whichever comes first.
    std::function<void()> _holdWhileOpen(QObject *step);

    QPointer<AppState> _appState;
    Timing _timing;
    int _waits = 0;
};
