/*
 * Shrinks a picture to a small grey sample by averaging boxes of source pixels, from either raw
 * I420 planes or a QImage. Both routes take their box edges from spanOf(), their height from
 * outputHeight() and their final grey from greyOf(), so samples from either have the same layout.
 * decode() only adds a decoding step in front of fromImage(). Bad input ends in an empty optional
 * before any pixel is read.
 */
#include "services/monitoring/motion_frame_sample.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <QImage>

namespace {

// round(0.299 R + 0.587 G + 0.114 B) in integers, so that no value lands on the wrong side of .5 by float error.
uchar greyOf(int red, int green, int blue)
{
    // The weights add up to 1000 and the added 500 turns the truncating division into rounding:
    // white gives (255000 + 500) / 1000 = 255.
    const int grey = (299 * red + 587 * green + 114 * blue + 500) / 1000;
    return uchar(std::min(grey, 255));
}

// The source span [first, end) that output index `index` of `outSize` covers in `inSize`; never empty.
std::pair<int, int> spanOf(int index, int outSize, int inSize)
{
    // Shrinking 1920 to 96, index 1 covers [20, 40), and neighbouring spans meet without gap or
    // overlap. Enlarging 48 to 96, index 0 would give [0, 0), so the end is pushed to 1 and the
    // source pixel is repeated. The 64-bit product keeps large sizes from overflowing.
    const int first = int(qint64(index) * inSize / outSize);
    const int end = int(qint64(index + 1) * inSize / outSize);
    return {first, std::max(end, first + 1)};
}

// Rows are found by stride rather than by picture width, because a plane's lines may carry padding
// bytes at the end.
quint64 boxSum(const uchar *plane, int stride, int firstColumn, int endColumn, int firstRow, int endRow)
{
    quint64 sum = 0;
    for (int y = firstRow; y < endRow; ++y) {
        const uchar *line = plane + qsizetype(y) * stride;
        for (int x = firstColumn; x < endColumn; ++x)
            sum += line[x];
    }
    return sum;
}

int outputHeight(int width, int height)
{
    // 1920 × 1080 becomes 54 rows. A very wide strip would round to 0 rows, so at least one is
    // kept; the callers have already ruled out a zero width.
    return std::max(1, int(std::lround(double(height) * MotionFrameSample::kWidth / width)));
}

} // namespace

std::optional<MotionFrameSample> MotionFrameSample::fromI420(const I420Planes &p)
{
    if (!p.y || !p.u || !p.v || p.width <= 0 || p.height <= 0)
        return std::nullopt;
    using Matrix = I420Planes::Matrix;
    // Only the red and blue weights are listed; green's is what remains of 1, which is how the
    // green channel is solved further down.
    const double kr = p.matrix == Matrix::bt601 ? 0.299 : 0.2126;
    const double kb = p.matrix == Matrix::bt601 ? 0.114 : 0.0722;
    // Limited-range video puts black at 16 and white at 235, a span of 219, and spreads chroma
    // over 224 steps around 128. Full range uses the whole byte.
    const double lumaOffset = p.fullRange ? 0.0 : 16.0;
    const double lumaScale = p.fullRange ? 255.0 : 219.0;
    const double chromaScale = p.fullRange ? 255.0 : 224.0;

    MotionFrameSample sample;
    sample.width = kWidth;
    sample.height = outputHeight(p.width, p.height);
    sample.grey.resize(qsizetype(sample.width) * sample.height);
    uchar *out = reinterpret_cast<uchar *>(sample.grey.data());
    // Odd sizes round up, since the last luma column or row still has its own chroma sample: 5
    // columns need 3.
    const int chromaWidth = (p.width + 1) / 2;
    const int chromaHeight = (p.height + 1) / 2;

    for (int oy = 0; oy < sample.height; ++oy) {
        const auto [y0, y1] = spanOf(oy, sample.height, p.height);
        const int cy0 = y0 / 2;
        // Takes in each chroma row that the luma rows touch: luma [3, 5) maps to chroma [1, 3).
        // The span keeps at least one row, so chromaCount is never zero.
        const int cy1 = std::min(std::max((y1 + 1) / 2, cy0 + 1), chromaHeight);
        for (int ox = 0; ox < kWidth; ++ox) {
            const auto [x0, x1] = spanOf(ox, kWidth, p.width);
            const int cx0 = x0 / 2;
            const int cx1 = std::min(std::max((x1 + 1) / 2, cx0 + 1), chromaWidth);
            const double lumaCount = double(x1 - x0) * (y1 - y0);
            const double chromaCount = double(cx1 - cx0) * (cy1 - cy0);
            const double luma = (boxSum(p.y, p.yStride, x0, x1, y0, y1) / lumaCount - lumaOffset) / lumaScale;
            const double cb = (boxSum(p.u, p.uStride, cx0, cx1, cy0, cy1) / chromaCount - 128.0) / chromaScale;
            const double cr = (boxSum(p.v, p.vStride, cx0, cx1, cy0, cy1) / chromaCount - 128.0) / chromaScale;
            // Undoes the luma and colour-difference encoding. With neutral chroma (128) both
            // differences are 0 and red, green and blue all equal luma, so a limited-range Y of
            // 235 gives 1.0 and ends as 255.
            const double red = luma + 2.0 * (1.0 - kr) * cr;
            const double blue = luma + 2.0 * (1.0 - kb) * cb;
            const double green = (luma - kr * red - kb * blue) / (1.0 - kr - kb);
            // Some YUV combinations lie outside RGB, so values are limited before rounding;
            // otherwise greyOf() could receive a negative channel.
            const auto channel = [](double value) { return int(std::lround(std::clamp(value * 255.0, 0.0, 255.0))); };
            *out++ = greyOf(channel(red), channel(green), channel(blue));
        }
    }
    return sample;
}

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
    sample.height = outputHeight(source.width(), source.height());
    sample.grey.resize(qsizetype(sample.width) * sample.height);

    // The column spans are the same for each row, so they are worked out once.
    std::vector<std::pair<int, int>> columns(kWidth);
    for (int x = 0; x < kWidth; ++x)
        columns[x] = spanOf(x, kWidth, source.width());
    std::vector<quint64> sums(size_t(kWidth) * 3);
    uchar *out = reinterpret_cast<uchar *>(sample.grey.data());

    for (int y = 0; y < sample.height; ++y) {
        const auto [rowFirst, rowEnd] = spanOf(y, sample.height, source.height());
        // The sums hold one output row's red, green and blue per column, so they must start from
        // zero for each output row.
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
            // Adding half the count rounds to nearest: a sum of 7 over 4 pixels gives (7 + 2) / 4
            // = 2. spanOf() never returns an empty span, so count is at least 1.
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
    // Data that cannot be decoded yields a null QImage, which fromImage() turns into an empty
    // result.
    return fromImage(QImage::fromData(encoded));
}
