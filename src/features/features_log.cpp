/*
 * Defines the lcFeatures logging category, registered under the name velmora.features.
 */
#include "features/features_log.h"

Q_LOGGING_CATEGORY(lcFeatures, "velmora.features")
