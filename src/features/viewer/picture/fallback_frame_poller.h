#pragma once

#include <optional>

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

/**
 * Polls a LAN camera's latest still frame (GET /api/fallback-frame?code=...&after=...) at a fixed period, one
 * request at a time: a tick that finds a poll still open does nothing. Each poll has its own client, closed as soon
 * as it ends, with a connect limit, a head limit, a whole-poll deadline and a body cap, so a host that trickles or
 * floods its answer only ends that poll and the next tick polls again. "after" is the stream time of the last
 * polled frame that carried one. Failures are silent: the previous frame stays. UI thread only.
 */
class FallbackFramePoller : public QObject
{
    Q_OBJECT

public:
    struct Timing
    {
        int intervalMs = 700;
        int connectMs = 2000;
        int headMs = 3000;
        int deadlineMs = 5000; ///< the whole poll, body included
        qint64 maxBodyBytes = 16 * 1024 * 1024; ///< as the signalling client bounds a still frame
    };

    /// The camera's LAN server address as saved (`serverHttp`) and its pairing code.
    FallbackFramePoller(QString serverHttp, QString code, QObject *parent = nullptr);

    void setTiming(const Timing &timing);
    /// Polls now and then every period, until stop(); a second start does nothing.
    void start();
    void stop();
    bool isStarted() const { return _timer.isActive(); }
    bool pollInFlight() const { return _inFlight; }
    std::optional<qint64> afterMillis() const { return _afterMillis; }

    /// `serverHttp` with its path and query replaced; an invalid URL when `serverHttp` does not parse.
    static QUrl pollUrl(const QString &serverHttp, const QString &code, std::optional<qint64> afterMillis);

Q_SIGNALS:
    /// A poll answered 200 with a non-empty body. `streamTimeMillis`: its "x-tavrin-stream-time", when it parsed.
    void framePolled(const QByteArray &png, std::optional<qint64> streamTimeMillis);

private:
    void _pollFallbackFrame();
    void _finishPoll();

    QString _serverHttp;
    QString _code;
    Timing _timing;
    QTimer _timer;
    bool _inFlight = false;
    std::optional<qint64> _afterMillis;
    quint64 _generation = 0; ///< a poll of a stopped run reports nothing
};
