/*
 * Keeps one single-shot timer per path, and a path counts as pending while it is in that table.
 */
#include "features/recordings/capture_delete_step.h"

#include <QFile>
#include <QFileInfo>
#include <QTimer>

CaptureDeleteStep::CaptureDeleteStep(QObject *parent)
    : QObject(parent)
{
}

CaptureDeleteStep::~CaptureDeleteStep()
{
    for (auto it = _waiting.cbegin(); it != _waiting.cend(); ++it)
        removeIfPresent(it.key());
}

void CaptureDeleteStep::start(const QString &path)
{
    // A repeated request keeps the first timer and its deadline.
    if (_waiting.contains(path))
        return;
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    timer->setInterval(_delayMs);
    connect(timer, &QTimer::timeout, this, [this, path] { run(path); });
    _waiting.insert(path, timer);
    timer->start();
}

QString CaptureDeleteStep::removeIfPresent(const QString &path)
{
    // Whatever now stands at the path counts: a folder put there is not silently left as if deleted.
    const QFileInfo info(path);
    // exists() follows links and is false for one whose target is gone; the second test lets such
    // a link be removed too.
    if (!info.exists() && !info.isSymLink())
        return {};
    QFile file(path);
    if (file.remove())
        return {};
    return file.errorString().isEmpty() ? QStringLiteral("cannot remove %1").arg(path) : file.errorString();
}

void CaptureDeleteStep::run(const QString &path)
{
    // Taken out before the signal, so a handler of finished() sees the path as no longer pending.
    // The timer is still emitting here, hence deleteLater().
    QTimer *timer = _waiting.take(path);
    if (timer)
        timer->deleteLater();
    Q_EMIT finished(path, removeIfPresent(path));
}
