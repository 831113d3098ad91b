/*
 * Takes what the user picks in the sheet to the camera in two stages. load() copies the stored
 * history and the camera's repeat flag. play() and stopVideo() then only start a one-shot timer,
 * and _handleResult() does the work when it fires. For a link, _playLink() finds the video id,
 * saves the history and then sends the command. The screen is held in a QPointer that turns null
 * when it is destroyed, so each stage tests it again; it must be set before load(), which
 * otherwise does nothing.
 */
#include "features/viewer/sheets/video_sheet_state.h"

#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include "core/app_state.h"
#include "features/store_write.h"
#include "features/streaming/commands/online_video_link.h"
#include "features/viewer/session/viewer_screen_state.h"

namespace {

/// The path's segments as a web address names them: "/a/b" is ["a", "b"], "/" one empty segment, "" none.
QStringList pathSegments(const QUrl &url)
{
    // The leading slash goes first, or "/a/b" would split into an empty segment before "a". The
    // empty path returns early because splitting an empty string still gives one empty segment.
    QString path = url.path();
    if (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    else if (path.isEmpty())
        return {};
    return path.split(QLatin1Char('/'));
}

} // namespace

VideoSheetState::VideoSheetState(QObject *parent)
    : QObject(parent)
{
}

void VideoSheetState::setScreenState(ViewerScreenState *screen)
{
    if (_screen == screen)
        return;
    // Drops every connection from the old screen to this object, so its later changes no longer
    // refresh the sheet.
    if (_screen)
        disconnect(_screen, nullptr, this, nullptr);
    _screen = screen;
    // Stop comes and goes with the camera's video while the sheet is open.
    if (_screen)
        connect(_screen, &ViewerScreenState::changed, this, &VideoSheetState::changed);
    Q_EMIT screenStateChanged();
}

void VideoSheetState::load()
{
    if (!_screen)
        return;
    _history = _screen->appStateRef().monitorSettings().youtubeVideoHistory();
    _repeat = _screen->cameraStatus().activeYoutubeRepeat;
    Q_EMIT changed();
}

void VideoSheetState::setRepeat(bool on)
{
    _repeat = on;
    Q_EMIT changed();
}

bool VideoSheetState::videoActive() const
{
    return _screen && _screen->cameraStatus().activeYoutubeVideoId.has_value();
}

void VideoSheetState::play(const QString &link)
{
    const QString trimmed = link.trimmed();
    // Repeat is copied now, so a switch flipped or a load() during the delay does not alter this
    // request. With this object as the timer's context, destroying it cancels the call.
    const bool repeat = _repeat;
    QTimer::singleShot(_resultDelayMs, this, [this, trimmed, repeat] { _handleResult(false, trimmed, repeat); });
}

void VideoSheetState::stopVideo()
{
    const bool repeat = _repeat;
    QTimer::singleShot(_resultDelayMs, this, [this, repeat] { _handleResult(true, {}, repeat); });
}

void VideoSheetState::_handleResult(bool stop, const QString &link, bool repeat)
{
    // The screen may have closed during the delay; then nothing is sent, but resultHandled is
    // still emitted. A blank link is dropped without a rejection.
    if (_screen && _screen->isOpen()) {
        if (stop)
            _screen->_sendMonitorCommand(QStringLiteral("stop_video"));
        else if (!link.isEmpty())
            _playLink(link, repeat);
    }
    Q_EMIT resultHandled();
}

void VideoSheetState::_playLink(const QString &link, bool repeat)
{
    const std::optional<QString> id = _extractYoutubeId(link);
    if (!id) {
        Q_EMIT invalidLinkRejected();
        return;
    }
    const QString watchLink = OnlineVideoLink::watchUrl(*id).toString();
    AppState &app = _screen->appStateRef();
    // Read now: another screen may have played a video since the sheet opened.
    QStringList history { watchLink };
    // The new link is already in front, so an older copy of it is skipped instead of stored twice.
    // With ten stored links, a new one pushes out the oldest, while replaying the third moves it
    // to the front and keeps all ten.
    for (const QString &entry : app.monitorSettings().youtubeVideoHistory()) {
        if (history.size() >= kStoredHistory)
            break;
        if (entry != watchLink)
            history.append(entry);
    }
    BabyMonitorSettings::Changes changes;
    changes.youtubeVideoHistory = history;
    // A link that cannot be kept in the history is said; the camera still plays it.
    const BabyMonitorSettings chosen = app.monitorSettings().copyWith(changes);
    StoreWrite::run("the played video", [&] { app.saveMonitorSettings(chosen); },
        [this, &app](const QString &error) { Q_EMIT storeFailed(StoreWrite::failureText(app, error)); });
    // Tested again because the screen may have closed or gone during the save.
    if (!_screen || !_screen->isOpen())
        return;
    _screen->_sendMonitorCommand(QStringLiteral("play_video"),
        Json { { "videoId", id->toStdString() }, { "url", watchLink.toStdString() }, { "repeat", repeat } });
}

std::optional<QString> VideoSheetState::_extractYoutubeId(const QString &text)
{
    const QString trimmed = text.trimmed();
    // A bare id has to be tried before the URL parsing: read as a URL it has no host and would be
    // turned down below.
    if (OnlineVideoLink::isValidVideoId(trimmed))
        return trimmed;
    const QUrl url(trimmed, QUrl::TolerantMode);
    if (!url.isValid())
        return std::nullopt;
    const QString host = url.host();
    const QStringList segments = pathSegments(url);
    // On the short-link host the first path segment is the id, so this branch decides alone and
    // never looks at "v" or the later segments.
    if (host.contains(OnlineVideoLink::kShortLinkHost) && !segments.isEmpty()) {
        if (OnlineVideoLink::isValidVideoId(segments.first()))
            return segments.first();
        return std::nullopt;
    }
    if (!host.contains(OnlineVideoLink::kSiteHostName))
        return std::nullopt;
    const QString v = QUrlQuery(url).queryItemValue(QStringLiteral("v"), QUrl::FullyDecoded);
    if (OnlineVideoLink::isValidVideoId(v))
        return v;
    // Without a usable "v", the id is the segment after "shorts" or "embed", as in "/embed/<id>".
    // The first such segment decides: if no valid id follows it, the search ends.
    for (qsizetype i = 0; i < segments.size(); ++i) {
        if (segments.at(i) != QLatin1String("shorts") && segments.at(i) != QLatin1String("embed"))
            continue;
        if (i + 1 < segments.size() && OnlineVideoLink::isValidVideoId(segments.at(i + 1)))
            return segments.at(i + 1);
        return std::nullopt;
    }
    return std::nullopt;
}

ViewerScreenState *VideoSheetState::screenState() const
{
    return _screen;
}
