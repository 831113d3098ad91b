#pragma once

#include <optional>

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include "models/json_support.h"

/**
 * Passes on the newest of a kind of message where only the newest counts (the camera's statuses, its pushed still
 * frames), at most once per gap: a camera that sends thousands a second costs the screen one redraw per gap, and
 * while it floods, only the newest message waits, so a burst holds no more than one message. A message that comes
 * after a quiet gap is passed on at once.
 */
class LatestMessageGate : public QObject
{
    Q_OBJECT

public:
    static constexpr int kDefaultGapMs = 50;

    explicit LatestMessageGate(QObject *parent = nullptr);

    void setGapMs(int gapMs) { _gapMs = gapMs; }
    /// Passes the message on now when the last one went at least a gap ago; else it waits in place of any
    /// message waiting before it.
    void offer(Json message);
    /// Passes on a waiting message now (a later message of another kind must not overtake it).
    void flush();
    /// Drops a waiting message.
    void clear();
    bool waiting() const { return _waiting.has_value(); }
    /// Messages replaced by a newer one before they were passed on.
    quint64 dropped() const { return _dropped; }

Q_SIGNALS:
    void passed(const Json &message);

private:
    void pass();

    int _gapMs = kDefaultGapMs;
    QTimer _timer;
    QElapsedTimer _sincePassed;
    std::optional<Json> _waiting;
    quint64 _dropped = 0;
};
