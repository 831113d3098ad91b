/*
 * Defines the lcCore logging category, whose messages are filtered under "velmora.core".
 */
#include "core/core_log.h"

Q_LOGGING_CATEGORY(lcCore, "velmora.core")
