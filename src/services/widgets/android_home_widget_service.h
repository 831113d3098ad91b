#pragma once

#include <optional>

#include <QString>

/// The launch action a home-screen widget could deliver. Desktops have no home-screen widgets.
struct AndroidHomeWidgetAction
{
    QString action;
};

/// Home-screen widgets: nothing to update and no launch action on a desktop.
class AndroidHomeWidgetService
{
public:
    static void update(const QString &currentChildId) { Q_UNUSED(currentChildId) }
    static std::optional<AndroidHomeWidgetAction> getAndClearLaunchAction() { return std::nullopt; }
};
