#pragma once

#include <QFutureWatcher>
#include <QObject>

#include "features/recordings/capture_listing.h"

/**
 * Lists the capture folders on a worker thread and delivers the result on the UI thread. A new listing replaces
 * one still running, whose result is then dropped; a lister that is destroyed delivers nothing. A listing that
 * fails is logged and delivered as an empty list.
 */
class CaptureLister : public QObject
{
    Q_OBJECT

public:
    explicit CaptureLister(QObject *parent = nullptr);
    ~CaptureLister() override;

    /// Starts a listing of the folders of `settings` (the settings are copied: the worker reads no shared state).
    void start(const BabyMonitorSettings &settings);
    bool running() const { return _watcher != nullptr; }

Q_SIGNALS:
    void runningChanged();
    void listed(const QList<CaptureItem> &items);

private:
    void deliver(QFutureWatcher<CaptureListing::Result> *watcher);

    QFutureWatcher<CaptureListing::Result> *_watcher = nullptr;
};
