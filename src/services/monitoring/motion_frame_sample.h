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

    /// A raw 8-bit I420 picture as a camera pipeline holds it: three planes, chroma at half width and height.
    struct I420Planes
    {
        enum class Matrix { bt601, bt709 };

        int width = 0;
        int height = 0;
        const uchar *y = nullptr;
        const uchar *u = nullptr;
        const uchar *v = nullptr;
        int yStride = 0;
        int uStride = 0;
        int vStride = 0;
        Matrix matrix = Matrix::bt709;
        bool fullRange = false;
    };

    /**
     * The same reduction straight from the camera's raw frame, without a still-frame encode and decode: each output
     * pixel averages its box of Y, U and V, which is then turned into RGB by the frame's matrix and into grey as
     * above. A 1080p frame takes about a millisecond. None when a plane is missing or the sizes are not positive.
     */
    static std::optional<MotionFrameSample> fromI420(const I420Planes &planes);

    /// Decodes an encoded picture (PNG, JPEG, ...) and reduces it as fromImage(); none when it does not decode.
    static std::optional<MotionFrameSample> decode(const QByteArray &encoded);

    bool operator==(const MotionFrameSample &other) const = default;
};
