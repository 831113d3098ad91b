#pragma once

#include <QString>

/// Names under which the secure store keeps the settings' secrets: each set of settings has an owner (the active
/// settings, or one child's), and each secret a field of it.
namespace CredentialKeys {

inline constexpr const char *kActiveSettingsOwner = "monitorSettings";

inline QString childOwner(const QString &childId)
{
    return QStringLiteral("child:") + childId;
}

inline QString credentialKey(const QString &owner, const char *field)
{
    return owner + QLatin1Char('.') + QLatin1String(field);
}

} // namespace CredentialKeys
