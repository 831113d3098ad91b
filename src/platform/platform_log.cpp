/*
 * Defines the platform log category and the default debug filter.
 */
#include "platform/platform_log.h"

Q_LOGGING_CATEGORY(lcPlatform, "velmora.platform")

void keepDebugLinesOffUnlessAsked()
{
    QLoggingCategory::setFilterRules(QStringLiteral("velmora.*.debug=false"));
}
