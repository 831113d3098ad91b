#pragma once

#include <QString>

/**
 * How a name that comes from outside (a camera's, a child's, a device's or a lullaby's) is shown: on one line (line
 * breaks, tabs and other control characters become a space; runs of spaces become one; no space at the ends),
 * without the name's own directional embeddings, overrides and isolates (a name "<RLO>gnp.exe" reads "gnp.exe",
 * not "exe.png"), and, when it holds right-to-left letters, isolated (first strong isolate ... pop directional
 * isolate) so that it cannot reorder the text around it. The stored name is never changed; only its display.
 */
QString displayName(const QString &name);
