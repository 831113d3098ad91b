#pragma once

#include <QString>

/// How a saved camera's connection method is shown wherever it appears (the home list, the route choice, the
/// viewer's status pill): "local", "direct" and "custom" have their own label and icon; anything else, normally
/// "cloud", is shown as the cloud.
namespace ConnectionMethodBadge {

/// The text key of the method's label.
QString labelKey(const QString &method);
/// The icon name (a file of qrc:/assets/icons/) of the method's badge, chip and route row.
QString icon(const QString &method);

} // namespace ConnectionMethodBadge
