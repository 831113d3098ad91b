#pragma once

#include <QString>

// Where the build put the programs the tests start. The folders are known only to this helper's own file, so that
// no other file's compile line names the checkout: a clone in another folder then takes every other test object
// from the compiler cache.

/// A helper program built beside the test programs (tests/bin), by file name.
QString testProgramPath(const QString &name);
/// The cloud stand-in's server program.
QString cloudStandInProgramPath();
