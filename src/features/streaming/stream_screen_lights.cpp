#include "features/streaming/stream_screen_state.h"

#include <algorithm>

#include <QDesktopServices>
#include <QRegularExpression>

#include "features/features_log.h"
#include "features/streaming/online_video_link.h"
#include "platform/media/capture_pipeline.h"

namespace {

std::optional<QString> textOption(const Json &options, const char *key)
{
    const auto found = options.find(key);
    if (found == options.end() || !found->is_string())
        return std::nullopt;
    return QString::fromStdString(found->get<std::string>());
}

} // namespace

void StreamScreenState::_setLight(bool on, bool showError)
{
    if (!_localStream || !_capture->hasCamera())
        return;
    if (_capture->setTorch(on)) {
        _lightOn = on;
    } else {
        _lightOn = false;
        if (showError)
            _showSnackBar(_text(QStringLiteral("lightNotSupported")));
    }
    Q_EMIT changed();
}

qint64 StreamScreenState::_parseHexColor(const std::optional<QString> &text, qint64 fallback)
{
    if (!text)
        return fallback;
    QString digits = text->trimmed();
    if (digits.startsWith(QLatin1Char('#')))
        digits.remove(0, 1);
    // Six plain digits only: toUInt alone would also take a sign or a "0x".
    static const QRegularExpression kSixDigits(QRegularExpression::anchoredPattern(QStringLiteral("[0-9a-fA-F]{6}")));
    if (!kSixDigits.match(digits).hasMatch())
        return fallback;
    return qint64(0xFF000000u | digits.toUInt(nullptr, 16));
}

void StreamScreenState::_applyNightLight(const Json &options)
{
    // Read before anything changes: a brightness of another type ends the command here.
    const std::optional<double> brightness = JsonRead::number(options, "brightness");
    const bool screen = textOption(options, "mode") == QStringLiteral("screen");
    if (brightness)
        _nightLightBrightness = std::clamp(*brightness, 0.05, 1.0);
    _nightLightColor = _parseHexColor(textOption(options, "color"), _nightLightColor);
    if (screen) {
        _setLight(false, false);
        _screenLightOn = true;
        _screenBlackout = false;
        // A desktop application cannot set the display's brightness: the night-light layer shows its colour at
        // that brightness instead.
    } else {
        turnOffScreenLight();
        _setLight(true, true);
    }
    Q_EMIT changed();
}

void StreamScreenState::turnOffScreenLight()
{
    _screenLightOn = false;
    Q_EMIT changed();
}

void StreamScreenState::_turnOffNightLight()
{
    _setLight(false, false);
    turnOffScreenLight();
}

void StreamScreenState::_toggleLight()
{
    if (_screenLightOn)
        turnOffScreenLight();
    else
        _setLight(!_lightOn, true);
}

bool StreamScreenState::_playYoutubeVideo(const Json &options)
{
    const QString videoId = JsonRead::textForm(options, "videoId").value_or(QString());
    const bool repeat = JsonRead::boolean(options, "repeat").value_or(false);
    // Only the watch link built from a checked id is ever opened; a "url" option is not followed, whatever it names.
    if (!OnlineVideoLink::isValidVideoId(videoId))
        return true;
    if (!_selfieMode)
        return false;
    const QUrl link = OnlineVideoLink::watchUrl(videoId);
    _screenBlackout = false;
    _screenLightOn = false;
    _activeYoutubeVideoId = videoId;
    _activeYoutubeUrl = link.toString();
    _activeYoutubeErrorCode = nullptr;
    _activeYoutubeErrorMessage.reset();
    _activeYoutubeRepeat = repeat;
    Q_EMIT changed();
    _sendStatus(false);
    const bool opened = _urlOpener ? _urlOpener(link) : QDesktopServices::openUrl(link);
    // The camera never learns whether the video plays; the state stays until "stop_video".
    if (!opened)
        qCDebug(lcFeatures) << "the video link could not be opened";
    return true;
}

QFuture<void> StreamScreenState::_stopYoutubeVideo()
{
    _activeYoutubeVideoId.reset();
    _activeYoutubeUrl.reset();
    _activeYoutubeErrorCode = nullptr;
    _activeYoutubeErrorMessage.reset();
    _activeYoutubeRepeat = false;
    Q_EMIT changed();
    _sendStatus(false);
    return QtFuture::makeReadyFuture();
}
