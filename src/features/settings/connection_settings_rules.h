#pragma once

#include <optional>

#include <QString>

/**
 * What the connections tab accepts from its fields, as pure functions of the text in the field. A rule that gives
 * no value means "store nothing": the text stays in the field as typed.
 */
namespace ConnectionSettingsRules {

/// While typing: the port, only when the trimmed text is a whole number within 1024..65535.
std::optional<int> portWhileTyping(const QString &text);
/// On submit: the trimmed text as a whole number clamped to 1024..65535; the default port when it is no number.
int portOnSubmit(const QString &text);
/// The direct route's network name: the trimmed text when it is 1 to 32 characters long.
std::optional<QString> networkName(const QString &text);
/// The direct route's password: the trimmed text when it is 8 to 63 characters long.
std::optional<QString> networkPassword(const QString &text);

} // namespace ConnectionSettingsRules
