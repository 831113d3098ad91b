#include "features/recordings/capture_lister.h"

#include <memory>

#include <QPromise>
#include <QThreadPool>

#include "features/features_log.h"

CaptureLister::CaptureLister(QObject *parent)
    : QObject(parent)
{
}

CaptureLister::~CaptureLister()
{
    // The worker keeps its own promise; the watcher goes with this object, so nothing is delivered.
    if (_watcher)
        _watcher->disconnect(this);
}

void CaptureLister::start(const BabyMonitorSettings &settings)
{
    const bool wasRunning = running();
    if (_watcher) {
        _watcher->disconnect(this);
        _watcher->deleteLater();
    }
    auto promise = std::make_shared<QPromise<CaptureListing::Result>>();
    _watcher = new QFutureWatcher<CaptureListing::Result>(this);
    auto *watcher = _watcher;
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] { deliver(watcher); });
    _watcher->setFuture(promise->future());
    promise->start();
    // A folder on a slow or network disk may take long to list; the screen keeps drawing meanwhile.
    QThreadPool::globalInstance()->start([promise, settings] {
        promise->addResult(CaptureListing::listCaptureFolders(settings));
        promise->finish();
    });
    if (!wasRunning)
        Q_EMIT runningChanged();
}

void CaptureLister::deliver(QFutureWatcher<CaptureListing::Result> *watcher)
{
    if (watcher != _watcher)
        return;
    const CaptureListing::Result result = watcher->future().resultCount() > 0 ? watcher->result()
                                                                              : CaptureListing::Result {};
    _watcher = nullptr;
    watcher->deleteLater();
    if (!result.error.isEmpty())
        qCWarning(lcFeatures).noquote() << "Velmora recordings listing failed:" << result.error;
    Q_EMIT runningChanged();
    Q_EMIT listed(result.items);
}
