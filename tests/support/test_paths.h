#pragma once

#include <QString>

// Where the checkout and the build keep what the tests read, write and start. The folders are known only to this
// helper's own file, so that no other file's compile line names the checkout: a clone in another folder then takes
// every other test object from the compiler cache.

/// A helper program built beside the test programs (tests/bin), by file name.
QString testProgramPath(const QString &name);
/// The cloud stand-in's server program.
QString cloudStandInProgramPath();
/// The app's program and the camera station's.
QString appProgramPath();
QString cameraProgramPath();
/// A file or folder of the checkout, by its path from the checkout's root.
QString sourcePath(const QString &relative);
/// The build's folder, or a path in it.
QString buildPath(const QString &relative = {});
/// Where screen tests write their pictures: the build's screenshots/ or a folder in it.
QString screenshotFolder(const QString &subfolder);

#ifdef VELMORA_SCREENSHOT_SUBDIR
/// This test's picture folder (its VELMORA_SCREENSHOT_SUBDIR in the build's screenshots/) and a picture in it.
inline QString testScreenshotDir()
{
    return screenshotFolder(QStringLiteral(VELMORA_SCREENSHOT_SUBDIR));
}
inline QString testScreenshotPath(const QString &name)
{
    return testScreenshotDir() + QLatin1Char('/') + name;
}
#endif
