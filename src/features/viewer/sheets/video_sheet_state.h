#pragma once

#include <optional>

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class ViewerScreenState;
Q_MOC_INCLUDE("features/viewer/session/viewer_screen_state.h")

/**
 * The play-video sheet: a link or a bare video id to play on the camera, with repeat, the links played last, and
 * Stop while the camera reports a video. A short moment after the sheet closes its result is handled: Stop sends
 * `stop_video`; a usable link is stored at the front of the current child's video history (as the site's watch
 * link) and sent as `play_video`; an unusable one is only reported.
 */
class VideoSheetState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ViewerScreenState *screenState READ screenState WRITE setScreenState NOTIFY screenStateChanged)
    Q_PROPERTY(bool repeat READ repeat WRITE setRepeat NOTIFY changed)
    /// The camera reports a video playing: Stop is offered and the field does not take the focus.
    Q_PROPERTY(bool videoActive READ videoActive NOTIFY changed)
    /// The links offered again, newest first.
    Q_PROPERTY(QStringList shownHistory READ shownHistory NOTIFY changed)

public:
    static constexpr int kShownHistory = 5;
    static constexpr int kStoredHistory = 10;
    static constexpr int kResultDelayMs = 180;

    explicit VideoSheetState(QObject *parent = nullptr);

    ViewerScreenState *screenState() const;
    void setScreenState(ViewerScreenState *screen);
    void setResultDelayMs(int ms) { _resultDelayMs = ms; }

    /// The sheet opens: the history from the settings, repeat as the camera plays.
    Q_INVOKABLE void load();
    /// The play button with the field's text, or a row of the history.
    Q_INVOKABLE void play(const QString &link);
    Q_INVOKABLE void stopVideo();

    bool repeat() const { return _repeat; }
    void setRepeat(bool on);
    bool videoActive() const;
    QStringList shownHistory() const { return _history.mid(0, kShownHistory); }

    /// The site's 11-character video id in a bare id or a link of the site, else none.
    static std::optional<QString> _extractYoutubeId(const QString &text);

Q_SIGNALS:
    void screenStateChanged();
    void changed();
    /// The link holds no video id: the `invalidYoutubeUrl` snack bar.
    void invalidLinkRejected();
    /// The result has been handled (sent, rejected, or nothing to do).
    void resultHandled();
    /// The played link could not be stored in the history: the page shows `text`.
    void storeFailed(const QString &text);

private:
    void _handleResult(bool stop, const QString &link, bool repeat);
    void _playLink(const QString &link, bool repeat);

    QPointer<ViewerScreenState> _screen;
    QStringList _history;
    bool _repeat = false;
    int _resultDelayMs = kResultDelayMs;
};
