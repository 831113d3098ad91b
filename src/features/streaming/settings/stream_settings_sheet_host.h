#pragma once

#include <functional>

#include <QByteArray>
#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QString>

#include "features/streaming/settings/stream_video_settings_sheet_state.h"
#include "models/json_support.h"

class AppState;
class CapturePipeline;
class StationImageSettings;
class StationLights;
class StationMonitoring;

/**
 * The camera's stream settings sheet: a new sheet over the image settings in force and the current monitor settings
 * (the previous one is dismissed), its preview stills from the camera, and the camera's side of an applied sheet.
 * That side takes the same steps as a viewer's "stream_settings" command; then night mode, the sound threshold and
 * the detector follow the monitor settings the sheet stored, an event says what was applied and a status follows.
 *
 * Lives on the UI thread, owned by the camera screen, which says how events and statuses are sent. It owns the sheet
 * it made until the next one or its own end. Nothing is applied after the screen has closed.
 */
class StreamSettingsSheetHost : public QObject
{
    Q_OBJECT
public:
    struct Context
    {
        std::function<bool()> open; ///< the screen is still open
        AppState &appState; ///< the monitor settings the sheet edits
        CapturePipeline *capture; ///< the stills of the sheet's editors
        std::function<bool()> hasPicture; ///< the capture has delivered its first picture
        StationImageSettings &imageSettings;
        StationLights &lights;
        StationMonitoring &monitoring;
        /// Finishes once the event is delivered or dropped; never fails.
        std::function<QFuture<void>(const QString &type, const Json &data)> logEvent;
        std::function<void()> sendStatus;
    };

    explicit StreamSettingsSheetHost(Context context, QObject *parent = nullptr);

    /// A new sheet; the view shows it and opens it.
    StreamVideoSettingsSheetState *show();
    StreamVideoSettingsSheetState *sheet() const { return _sheet; }
    /// The camera's side of an applied sheet; finishes when done, or early when the screen closes.
    QFuture<void> applyResult(const Json &imageChanges);
    /// One PNG of the camera's picture for the editors; empty bytes when there is no picture.
    QFuture<QByteArray> captureSnapshot();

Q_SIGNALS:
    /// A value the view shows may have changed.
    void changed();

private:
    Context _context;
    QPointer<StreamVideoSettingsSheetState> _sheet;
};
