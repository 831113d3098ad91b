#pragma once

#include <QHash>
#include <QObject>
#include <QString>

class QTimer;

/**
 * Removes a capture file a moment after the user confirmed it, so that its row can leave first: after the delay
 * (180 ms unless a test sets another) the file goes if it is still there; finished() then carries the error
 * text, empty on success. A step that is destroyed while waiting still removes its files, at once and without a
 * report: the user asked for them to go.
 */
class CaptureDeleteStep : public QObject
{
    Q_OBJECT

public:
    static constexpr int kDelayMs = 180;

    explicit CaptureDeleteStep(QObject *parent = nullptr);
    ~CaptureDeleteStep() override;

    void setDelayMs(int ms) { _delayMs = ms; }
    int delayMs() const { return _delayMs; }

    void start(const QString &path);
    bool pending(const QString &path) const { return _waiting.contains(path); }

    /// Removes `path` when something is there; the error text, empty when it is gone (or was never there).
    static QString removeIfPresent(const QString &path);

Q_SIGNALS:
    void finished(const QString &path, const QString &error);

private:
    void run(const QString &path);

    int _delayMs = kDelayMs;
    QHash<QString, QTimer *> _waiting;
};
