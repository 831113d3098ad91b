/*
 * Builds helper program paths from macros that are fixed at compile time.
 */
#include "support/test_programs.h"

QString testProgramPath(const QString &name)
{
    return QStringLiteral(VELMORA_TEST_BIN_DIR "/") + name;
}

QString cloudStandInProgramPath()
{
    return QStringLiteral(VELMORA_CLOUD_BIN);
}
