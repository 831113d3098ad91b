/*
 * Decodes a still frame pushed as JSON, and decides from the connection's state whether a still
 * frame is shown and under which label.
 */
#include "features/viewer/picture/still_frame.h"

#include <cmath>

#include "services/streaming/connection_labels.h"

std::optional<PushedStillFrame> PushedStillFrame::read(const Json &message)
{
    const auto image = message.find("image");
    if (image == message.end() || !image->is_string() || image->get_ref<const std::string &>().empty())
        return std::nullopt;
    const std::string &text = image->get_ref<const std::string &>();
    // fromRawData wraps the string without copying, which holds because message outlives the
    // decoding. One invalid character rejects the whole image.
    QByteArray::FromBase64Result decoded = QByteArray::fromBase64Encoding(
        QByteArray::fromRawData(text.data(), qsizetype(text.size())), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        return std::nullopt;
    PushedStillFrame frame { std::move(decoded.decoded), std::nullopt };
    const auto time = message.find("streamTimeMillis");
    // A missing or non-numeric time leaves the frame usable without one. Fractions round to the
    // nearest integer, so 1234.6 becomes 1235.
    if (time != message.end() && time->is_number() && std::isfinite(time->get<double>()))
        frame.streamTimeMillis = time->is_number_integer() ? time->get<qint64>() : qint64(std::llround(time->get<double>()));
    return frame;
}

bool StillFrameRule::showsStillFrame() const
{
    if (!framePresent)
        return false;
    if (!rendererHasStream || statusMessage == ConnectionLabels::kFailed)
        return true;
    // While the renderer has a stream, a local connection still shows the frame until its status
    // leaves these three.
    return localConnection
        && (connectionStatus == ConnectionLabels::kLivePreview || connectionStatus == ConnectionLabels::kConnecting
            || connectionStatus == ConnectionLabels::kFailed);
}

QString StillFrameRule::label() const
{
    if (!showsStillFrame())
        return {};
    return connectionStatus == ConnectionLabels::kLive ? ConnectionLabels::kLive : ConnectionLabels::kLivePreview;
}
