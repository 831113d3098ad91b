#pragma once

#include <QString>
#include <QTemporaryDir>

/**
 * A fresh HOME with its own XDG config, data and cache folders for one test, set in the environment for as long
 * as the object lives and restored afterwards. Create it before anything asks QStandardPaths for a folder.
 */
class TempAppFolders
{
public:
    TempAppFolders();
    ~TempAppFolders();
    TempAppFolders(const TempAppFolders &) = delete;
    TempAppFolders &operator=(const TempAppFolders &) = delete;

    QString home() const { return _dir.path(); }
    QString configHome() const;
    QString path(const QString &relative) const;

private:
    QTemporaryDir _dir;
    QByteArray _saved[4];
    bool _had[4] = {};
};
