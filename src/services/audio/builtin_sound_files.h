#pragma once

#include <QString>
#include <QUrl>

/**
 * The built-in sounds travel inside the program as Qt resources (qrc:/assets/<asset path>). QMediaPlayer's
 * GStreamer backend reads a qrc source through a stream that seeks badly (a seek inside an MP3 can fail and leave
 * the next load without valid frames), so each sound is written once to a private cache folder and played from
 * there. The cached file's name carries a digest of its content, so a newer build never plays an older copy.
 * When the cache cannot be written the resource itself is played.
 */
class BuiltinSoundFiles
{
public:
    /// The URL to play for an asset path such as "audio/white_noise.wav"; empty when there is no such asset.
    static QUrl urlFor(const QString &assetPath);
    static QString resourcePath(const QString &assetPath);
};
