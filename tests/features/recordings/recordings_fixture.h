#pragma once

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QString>

/// Capture files for the library's tests, made here: pictures from QImage, videos from GStreamer's test source.
namespace RecordingsFixture {

/// Writes `bytes` to `path` (making its folder) and gives it the modification time `modified`.
inline bool writeFile(const QString &path, const QByteArray &bytes, const QDateTime &modified = {})
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // Flushed first: a write left in the buffer would reach the disk on close and set the time anew.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush())
        return false;
    if (modified.isValid() && !file.setFileTime(modified, QFileDevice::FileModificationTime))
        return false;
    return true;
}

/// A PNG of a soft gradient with a bright square, so that a thumbnail shows something.
inline QByteArray pictureBytes(int width = 320, int height = 240, const char *format = "PNG")
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(40 + x * 120 / width, 90 + y * 100 / height, 160));
    }
    for (int y = height / 3; y < height * 2 / 3; ++y) {
        for (int x = width / 3; x < width * 2 / 3; ++x)
            image.setPixel(x, y, qRgb(250, 220, 120));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

/// An H.264 MP4 of `frames` frames at 30 per second, `width` x `height`, from the test source; false when
/// GStreamer failed.
inline bool makeVideo(const QString &path, int frames = 90, int width = 320, int height = 240)
{
    QDir().mkpath(QFileInfo(path).path());
    QProcess gst;
    gst.start(QStringLiteral("gst-launch-1.0"),
        { QStringLiteral("-q"), QStringLiteral("videotestsrc"), QStringLiteral("num-buffers=%1").arg(frames),
            QStringLiteral("!"), QStringLiteral("video/x-raw,width=%1,height=%2,framerate=30/1").arg(width).arg(height),
            QStringLiteral("!"), QStringLiteral("x264enc"), QStringLiteral("speed-preset=ultrafast"),
            QStringLiteral("!"), QStringLiteral("mp4mux"), QStringLiteral("!"), QStringLiteral("filesink"),
            QStringLiteral("location=%1").arg(path) });
    return gst.waitForFinished(60000) && gst.exitCode() == 0 && QFileInfo(path).size() > 0;
}

/// The first `bytes` bytes of `source` as `path`: a recording cut short.
inline bool truncatedCopy(const QString &source, const QString &path, qint64 bytes)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    return writeFile(path, in.read(bytes));
}

} // namespace RecordingsFixture
