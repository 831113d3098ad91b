/*
 * Opens a viewer's video in the browser and keeps the record of what was asked for, which `stop`
 * clears.
 */
#include "features/streaming/commands/online_video_playback.h"

#include <QDesktopServices>

#include "features/features_log.h"
#include "features/streaming/commands/online_video_link.h"

OnlineVideoPlayback::OnlineVideoPlayback(QObject *parent)
    : QObject(parent)
{
}

bool OnlineVideoPlayback::play(const Json &options, bool selfieMode)
{
    // Both options are read before anything changes, so a `repeat` of the wrong type throws with
    // the old state intact. The id is checked before selfie mode, so an invalid id is never
    // reported as blocked.
    const QString videoId = JsonRead::textForm(options, "videoId").value_or(QString());
    const bool repeat = JsonRead::boolean(options, "repeat").value_or(false);
    // Only the watch link built from a checked id is ever opened; a "url" option is not followed, whatever it names.
    if (!OnlineVideoLink::isValidVideoId(videoId))
        return true;
    if (!selfieMode)
        return false;
    const QUrl link = OnlineVideoLink::watchUrl(videoId);
    Q_EMIT aboutToShow();
    _videoId = videoId;
    _url = link.toString();
    _errorCode = nullptr;
    _errorMessage.reset();
    _repeat = repeat;
    Q_EMIT changed();
    const bool opened = _urlOpener ? _urlOpener(link) : QDesktopServices::openUrl(link);
    // A link that fails to open is only logged; the state stays set until `stop`.
    if (!opened)
        qCDebug(lcFeatures) << "the video link could not be opened";
    return true;
}

void OnlineVideoPlayback::stop()
{
    _videoId.reset();
    _url.reset();
    _errorCode = nullptr;
    _errorMessage.reset();
    _repeat = false;
    Q_EMIT changed();
}
