#pragma once

#include "core/app_localizations.h"

#include <QString>

/// The app's English text for `key`, as a user with English settings reads it.
inline QString english(const char *key)
{
    return AppLocalizations(QStringLiteral("en")).t(QString::fromLatin1(key));
}
