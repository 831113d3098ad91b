#include "features/tracker/tracker_photo_file.h"

#include <QFileInfo>

#include "features/tracker/tracker_texts.h"

void TrackerPhotoFile::setPath(const QString &path)
{
    // Checked again on every setting: the file may have been moved since the last look.
    _path = path;
    _exists = !path.isEmpty() && QFileInfo(path).isFile();
    Q_EMIT pathChanged();
}

QString TrackerPhotoFile::fileName() const
{
    return TrackerTexts::_fileName(_path);
}
