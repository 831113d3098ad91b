/*
 * Exposes the routing region and the beta testing switch to the settings page without keeping a
 * copy of either. Getters read the app state through the shared context, falling back to defaults
 * when there is none; the setters pass a change to the context's store. Updates come back through
 * the context's signals, which are forwarded here.
 */
#include "features/settings/advanced_settings_state.h"

#include "features/settings/settings_context.h"
#include "services/routing/routing_region.h"

AdvancedSettingsState::AdvancedSettingsState(SettingsContext &context, QObject *parent)
    : QObject(parent), _context(context)
{
    connect(&_context, &SettingsContext::stateChanged, this, &AdvancedSettingsState::changed);
    connect(&_context, &SettingsContext::languageChanged, this, &AdvancedSettingsState::languageChanged);
}

QVariantList AdvancedSettingsState::regionOptions() const
{
    QVariantList options;
    for (const RoutingRegion &region : RoutingRegion::all()) {
        // The label is looked up on each read, which is why the list is announced again on a
        // language change; the id is the value that goes to chooseRegion.
        options.append(QVariantMap { { QStringLiteral("value"), region.id },
                                     { QStringLiteral("label"), _context.text(region.labelKey) } });
    }
    return options;
}

QString AdvancedSettingsState::region() const
{
    const AppState *state = _context.appState();
    // With no app state yet, the page shows "global".
    return state ? state->routingRegion() : QStringLiteral("global");
}

bool AdvancedSettingsState::regionAutoDetected() const
{
    const AppState *state = _context.appState();
    return state && state->routingRegionAutoDetected();
}

bool AdvancedSettingsState::betaTestingEnabled() const
{
    const AppState *state = _context.appState();
    return state && state->betaTestingEnabled();
}

void AdvancedSettingsState::chooseRegion(const QString &regionId)
{
    _context.store([&regionId](AppState &state) { state.setRoutingRegion(regionId); });
}

void AdvancedSettingsState::detectRegion()
{
    _context.store([](AppState &state) { state.detectRoutingRegion(); });
}

void AdvancedSettingsState::setBetaTestingEnabled(bool on)
{
    _context.store([on](AppState &state) { state.setBetaTestingEnabled(on); });
}
