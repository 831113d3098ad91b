#pragma once

#include <optional>

#include <QByteArray>

class QImage;

/**
 * A picture reduced for motion comparison: scaled to 96 pixels' width (the height follows the aspect ratio) and
 * turned into one grey byte per pixel, row by row. About 5,000 pixels for a 16:9 picture, so comparing two samples
 * costs next to nothing on the UI thread.
 */
struct MotionFrameSample
{
    static constexpr int kWidth = 96;

    int width = 0;
    int height = 0;
    QByteArray grey; ///< width × height bytes

    /**
     * Scales `image` down by averaging each output pixel's box of source pixels (up by repeating them), then takes
     * grey = round(0.299 R + 0.587 G + 0.114 B) of each pixel; alpha is ignored. None for a null image.
     */
    static std::optional<MotionFrameSample> fromImage(const QImage &image);

    /// Decodes an encoded picture (PNG, JPEG, ...) and reduces it as fromImage(); none when it does not decode.
    static std::optional<MotionFrameSample> decode(const QByteArray &encoded);

    bool operator==(const MotionFrameSample &other) const = default;
};
