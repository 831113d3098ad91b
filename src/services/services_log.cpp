/*
 * Defines the logging category velmora.services that service code writes under.
 */
#include "services/services_log.h"

Q_LOGGING_CATEGORY(lcServices, "velmora.services")
