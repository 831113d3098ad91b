#pragma once

#include <functional>
#include <optional>

#include <QObject>
#include <QString>
#include <QUrl>

#include "models/json_support.h"

/**
 * A viewer's online video shown from the camera station: the "play_video" command opens the watch link built from a
 * checked video id in the computer's browser, and the state lasts until "stop_video" (the camera never learns
 * whether the video plays). Only a camera in selfie mode faces the baby's room with its screen, so only then is a
 * video played.
 *
 * Lives on the UI thread, owned by the camera screen. `aboutToShow` comes before the state changes, so that nothing
 * is left over the video; `changed` follows every change.
 */
class OnlineVideoPlayback : public QObject
{
    Q_OBJECT
public:
    /// Opens a link in the computer's browser; true when it was handed over.
    using UrlOpener = std::function<bool(const QUrl &)>;

    explicit OnlineVideoPlayback(QObject *parent = nullptr);

    /// Tests record the links instead of opening them.
    void setUrlOpener(UrlOpener opener) { _urlOpener = std::move(opener); }

    bool active() const { return _videoId.has_value(); }
    const std::optional<QString> &videoId() const { return _videoId; }
    const std::optional<QString> &url() const { return _url; }
    const Json &errorCode() const { return _errorCode; }
    const std::optional<QString> &errorMessage() const { return _errorMessage; }
    bool repeat() const { return _repeat; }

    /// False when the camera is not in selfie mode and nothing was played; an id that is not a video id is
    /// ignored (true). Throws JsonTypeError for a "repeat" of another type.
    bool play(const Json &options, bool selfieMode);
    void stop();

Q_SIGNALS:
    void aboutToShow();
    void changed();

private:
    UrlOpener _urlOpener;
    std::optional<QString> _videoId;
    std::optional<QString> _url;
    Json _errorCode = nullptr;
    std::optional<QString> _errorMessage;
    bool _repeat = false;
};
