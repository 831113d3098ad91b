/*
 * Builds the tests' paths from macros set at compile time, by joining strings alone: nothing is
 * created or checked for existence.
 */
#include "support/test_paths.h"

namespace {

QString joined(const QString &folder, const QString &relative)
{
    // An empty relative path gives the folder itself, without a trailing slash; "a" under "/b"
    // gives "/b/a".
    return relative.isEmpty() ? folder : folder + QLatin1Char('/') + relative;
}

} // namespace

QString testProgramPath(const QString &name)
{
    return buildPath(QStringLiteral("tests/bin/") + name);
}

QString cloudStandInProgramPath()
{
    return QStringLiteral(VELMORA_CLOUD_PROGRAM);
}

QString appProgramPath()
{
    return QStringLiteral(VELMORA_APP_PROGRAM);
}

QString cameraProgramPath()
{
    return QStringLiteral(VELMORA_CAMERA_PROGRAM);
}

QString sourcePath(const QString &relative)
{
    return joined(QStringLiteral(VELMORA_SOURCE_DIR), relative);
}

QString buildPath(const QString &relative)
{
    return joined(QStringLiteral(VELMORA_BUILD_DIR), relative);
}

QString screenshotFolder(const QString &subfolder)
{
    return joined(buildPath(QStringLiteral("screenshots")), subfolder);
}
