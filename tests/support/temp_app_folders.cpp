/*
 * Points HOME and three XDG variables into a fresh temporary folder and puts the old values back
 * on destruction; the environment is the whole process's, so objects whose lives overlap must end
 * in reverse order.
 */
#include "support/temp_app_folders.h"

#include <QDir>

namespace {
const char *const kVariables[4] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"};
}

TempAppFolders::TempAppFolders()
{
    Q_ASSERT(_dir.isValid());
    for (int i = 0; i < 4; ++i) {
        // qgetenv() gives an empty value both for an unset variable and for an empty one; the flag
        // lets the destructor tell them apart.
        _had[i] = qEnvironmentVariableIsSet(kVariables[i]);
        _saved[i] = qgetenv(kVariables[i]);
    }
    const QString root = _dir.path();
    for (const char *sub : {".config", ".local/share", ".cache", "Documents"})
        QDir(root).mkpath(QLatin1String(sub));
    qputenv("HOME", root.toUtf8());
    qputenv("XDG_CONFIG_HOME", (root + QStringLiteral("/.config")).toUtf8());
    qputenv("XDG_DATA_HOME", (root + QStringLiteral("/.local/share")).toUtf8());
    qputenv("XDG_CACHE_HOME", (root + QStringLiteral("/.cache")).toUtf8());
}

TempAppFolders::~TempAppFolders()
{
    for (int i = 0; i < 4; ++i) {
        if (_had[i])
            qputenv(kVariables[i], _saved[i]);
        else
            qunsetenv(kVariables[i]);
    }
}

QString TempAppFolders::configHome() const
{
    return _dir.path() + QStringLiteral("/.config");
}

QString TempAppFolders::path(const QString &relative) const
{
    return QDir(_dir.path()).filePath(relative);
}
