#include "services/monitoring/motion_frame_sample.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <QImage>

namespace {

// round(0.299 R + 0.587 G + 0.114 B) in integers, so that no value lands on the wrong side of .5 by float error.
uchar greyOf(int red, int green, int blue)
{
    const int grey = (299 * red + 587 * green + 114 * blue + 500) / 1000;
    return uchar(std::min(grey, 255));
}

// The source span [first, end) that output index `index` of `outSize` covers in `inSize`; never empty.
std::pair<int, int> spanOf(int index, int outSize, int inSize)
{
    const int first = int(qint64(index) * inSize / outSize);
    const int end = int(qint64(index + 1) * inSize / outSize);
    return {first, std::max(end, first + 1)};
}

} // namespace

std::optional<MotionFrameSample> MotionFrameSample::fromImage(const QImage &image)
{
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return std::nullopt;
    // Both formats keep straight (not premultiplied) colour in a QRgb, so alpha can simply be ignored.
    const QImage source = image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32
        ? image
        : image.convertToFormat(QImage::Format_ARGB32);
    if (source.isNull())
        return std::nullopt;

    MotionFrameSample sample;
    sample.width = kWidth;
    sample.height = std::max(1, int(std::lround(double(source.height()) * kWidth / source.width())));
    sample.grey.resize(qsizetype(sample.width) * sample.height);

    std::vector<std::pair<int, int>> columns(kWidth);
    for (int x = 0; x < kWidth; ++x)
        columns[x] = spanOf(x, kWidth, source.width());
    std::vector<quint64> sums(size_t(kWidth) * 3);
    uchar *out = reinterpret_cast<uchar *>(sample.grey.data());

    for (int y = 0; y < sample.height; ++y) {
        const auto [rowFirst, rowEnd] = spanOf(y, sample.height, source.height());
        std::fill(sums.begin(), sums.end(), 0);
        for (int sy = rowFirst; sy < rowEnd; ++sy) {
            const QRgb *line = reinterpret_cast<const QRgb *>(source.constScanLine(sy));
            for (int x = 0; x < kWidth; ++x) {
                quint64 red = 0, green = 0, blue = 0;
                for (int sx = columns[x].first; sx < columns[x].second; ++sx) {
                    const QRgb pixel = line[sx];
                    red += qRed(pixel);
                    green += qGreen(pixel);
                    blue += qBlue(pixel);
                }
                sums[x * 3] += red;
                sums[x * 3 + 1] += green;
                sums[x * 3 + 2] += blue;
            }
        }
        for (int x = 0; x < kWidth; ++x) {
            const quint64 count = quint64(rowEnd - rowFirst) * quint64(columns[x].second - columns[x].first);
            const auto mean = [&](int channel) { return int((sums[x * 3 + channel] + count / 2) / count); };
            *out++ = greyOf(mean(0), mean(1), mean(2));
        }
    }
    return sample;
}

std::optional<MotionFrameSample> MotionFrameSample::decode(const QByteArray &encoded)
{
    if (encoded.isEmpty())
        return std::nullopt;
    return fromImage(QImage::fromData(encoded));
}
