#pragma once

#include <exception>
#include <utility>

#include <QFuture>
#include <QString>
#include <QFutureWatcher>
#include <QObject>

/**
 * Runs `onResult(value)` or `onError(std::exception_ptr)` on `context`'s thread once `future` settles, and
 * neither when `context` is destroyed first.
 *
 * Use this instead of QFuture::then(context, ...): in Qt 6.4 a continuation whose context object is gone by the
 * time the future settles asserts (and in release builds calls into a dead object), which a screen closed while
 * its request is in flight would trigger.
 */
template<typename T, typename OnResult, typename OnError>
void whenSettled(QFuture<T> future, QObject *context, OnResult onResult, OnError onError)
{
    auto *watcher = new QFutureWatcher<T>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context,
                     [watcher, onResult = std::move(onResult), onError = std::move(onError)]() mutable {
                         watcher->deleteLater();
                         std::exception_ptr error;
                         try {
                             if constexpr (std::is_void_v<T>) {
                                 watcher->future().waitForFinished(); // rethrows a stored exception
                                 onResult();
                             } else {
                                 auto value = watcher->future().result(); // rethrows a stored exception
                                 onResult(std::move(value));
                             }
                             return;
                         } catch (...) {
                             error = std::current_exception();
                         }
                         onError(error);
                     });
    watcher->setFuture(std::move(future));
}

/// The message of an error handed to a whenSettled error callback ("unknown error" for a non-std exception).
inline QString exceptionText(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}
