#pragma once

#include <optional>

#include <QString>

#include "models/lullaby_track.h"

/**
 * Imports an audio file the user picked into the app's own lullaby library: a copy named "<new id><extension>" in
 * the folder "lullabies" of the documents folder, and the track that plays it. The picked file itself is only
 * read. A step that fails ends the import with its reason, and nothing is left to add.
 */
class LullabyImporter
{
public:
    static inline const QString kFolderName = QStringLiteral("lullabies");

    struct Result
    {
        std::optional<LullabyTrack> track;
        QString error; ///< why there is no track
    };

    /// The file name without its last extension (a dot and at least one other character), trimmed; "Lullaby" for
    /// a name left empty.
    static QString _cleanTrackName(const QString &name);
    /// The lower-case extension of the trimmed name when it has one of 1 to 8 ASCII letters or digits, else
    /// ".audio".
    static QString _audioExtension(const QString &name);

    /// Copies the file at `pickedPath` into the library folder ("lullabies" in the documents folder, made with any
    /// missing parents) and gives the new track: a new id, the cleaned file name, the copy's full path.
    static Result importFile(const QString &pickedPath);

private:
    static QString _libraryFolder(QString &error);
};
