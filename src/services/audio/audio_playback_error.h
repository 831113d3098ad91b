#pragma once

#include <stdexcept>

#include <QString>

/// A sound that could not be played: a missing file, a source the platform cannot decode, a released player.
/// It fails the future of the play, toggle or volume operation that asked for the sound.
class AudioPlaybackError : public std::runtime_error
{
public:
    explicit AudioPlaybackError(const QString &message)
        : std::runtime_error(message.toStdString())
    {
    }
    QString message() const { return QString::fromStdString(what()); }
};
