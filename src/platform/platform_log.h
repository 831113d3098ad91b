#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcPlatform)

/**
 * For the programs a user runs: the app's debug lines (every "velmora.*" category) stay off unless asked for, e.g.
 * QT_LOGGING_RULES="velmora.*.debug=true" (the environment's rules are read after these, so they win). Info,
 * warnings and errors still print. Tests keep Qt's default, every level on.
 */
void keepDebugLinesOffUnlessAsked();
