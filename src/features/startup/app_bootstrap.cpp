/*
 * Loads the stored state at start-up, deferred until a first frame has been swapped when there is
 * a window. Both ways end in a zero-delay timer that calls bootstrapAppState, with the state as
 * context object, so the load runs on the state's thread and is dropped if the state is destroyed
 * first.
 */
#include "features/startup/app_bootstrap.h"

#include <exception>
#include <memory>
#include <utility>

#include <QElapsedTimer>
#include <QQuickWindow>
#include <QTimer>

#include "core/app_state.h"
#include "features/features_log.h"

void bootstrapAppState(AppState &state)
{
    try {
        state.load();
        return;
    } catch (const std::exception &error) {
        // std::exception is caught apart from the rest because only it carries a message to log.
        qCCritical(lcFeatures).noquote() << "Loading the stored state failed; going on with what was read:"
                                         << error.what();
    } catch (...) {
        qCCritical(lcFeatures) << "Loading the stored state failed with an unknown error; going on with what was read";
    }
    // Reached only after a caught failure, as a successful load has already returned.
    state.markLoaded();
}

void bootstrapAfterFirstFrame(QQuickWindow *window, AppState &state)
{
    if (!window) {
        QTimer::singleShot(0, &state, [&state] { bootstrapAppState(state); });
        return;
    }
    // frameSwapped may come from the render thread and be queued more than once before the first call runs.
    auto connection = std::make_shared<QMetaObject::Connection>();
    // Shared by all calls of the handler: std::exchange hands the first one false and every later
    // one true, so the load is scheduled once.
    auto started = std::make_shared<bool>(false);
    *connection = QObject::connect(window, &QQuickWindow::frameSwapped, &state, [connection, started, &state] {
        QObject::disconnect(*connection);
        if (std::exchange(*started, true))
            return;
        // Start-up benchmarks read this line (QT_LOGGING_RULES="velmora.features.info=true").
        qCInfo(lcFeatures) << "first frame shown";
        // Another turn of the event loop, so this handler returns before the load begins.
        QTimer::singleShot(0, &state, [&state] { bootstrapAppState(state); });
    }, Qt::QueuedConnection);
}
