#pragma once

#include <QString>

#include <span>
#include <string_view>

#include "models/json_support.h"
#include "models/stored_text.h"

/// One lullaby the camera can play: a built-in track (source: an audio asset path) or an imported audio file
/// (source: a file in the app's documents folder, builtIn false).
class LullabyTrack
{
public:
    LullabyTrack(const QString &id, const QString &name, const QString &source, bool builtIn)
        : _id(id)
        , _name(name)
        , _source(source)
        , _builtIn(builtIn)
    {
    }

    const QString &id() const { return _id; }
    const QString &name() const { return _name; }
    const QString &source() const { return _source; }
    bool builtIn() const { return _builtIn; }

    /// The first built-in track; every lookup of an unknown lullaby id falls back to it.
    static const LullabyTrack &defaultTrack();

    Json toJson() const;
    /// What viewers are sent: id and name only.
    Json toPublicJson() const;
    /// id, name and source are required texts (absent, null or another type raises JsonTypeError); builtIn is a
    /// strict flag, absent gives false.
    static LullabyTrack fromJson(const Json &object, StoredText stored = {});
    /// The stored text the track was read from (none for a new one).
    const StoredText &stored() const { return _stored; }
    /// The members fromJson reads: the others of a stored track are carried over when it is written anew.
    static std::span<const std::string_view> storedFields();

    bool operator==(const LullabyTrack &other) const = default;

private:
    QString _id;
    QString _name;
    QString _source;
    bool _builtIn = false;
    StoredText _stored;
};
