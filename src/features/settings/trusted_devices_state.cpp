/*
 * Turns the trusted viewer devices held in the app state into rows and a count text for QML, and
 * writes removals back. Nothing is cached: each getter reads the state and texts afresh through
 * the shared settings context, and changed() tells the bindings when to ask again. Removals go
 * through the context's store().
 */
#include "features/settings/trusted_devices_state.h"

#include <algorithm>

#include "features/settings/settings_context.h"

TrustedDevicesState::TrustedDevicesState(SettingsContext &context, QObject *parent)
    : QObject(parent), _context(context)
{
    // State and language changes share one signal because the titles, subtitles and count text all
    // hold translated words.
    connect(&_context, &SettingsContext::stateChanged, this, &TrustedDevicesState::changed);
    connect(&_context, &SettingsContext::languageChanged, this, &TrustedDevicesState::changed);
}

int TrustedDevicesState::count() const
{
    const AppState *state = _context.appState();
    // No state yet counts as no devices.
    return state ? int(state->trustedViewerDeviceIds().size()) : 0;
}

QVariantList TrustedDevicesState::devices() const
{
    const AppState *state = _context.appState();
    if (!state)
        return {};
    // A copy of its own, since std::sort needs a mutable list; sorting gives the rows a fixed
    // order.
    QStringList ids(state->trustedViewerDeviceIds().cbegin(), state->trustedViewerDeviceIds().cend());
    std::sort(ids.begin(), ids.end());
    const QString generic = _context.text(QStringLiteral("viewerDevice"));
    const QString language = _context.texts() ? _context.texts()->language() : QStringLiteral("en");
    QVariantList rows;
    for (const QString &id : ids) {
        // A missing name and a name of blanks only both end up empty here and get the generic
        // title.
        const QString name = state->trustedViewerDeviceNames().value(id).trimmed();
        rows.append(QVariantMap { { QStringLiteral("id"), id },
                                  { QStringLiteral("title"), name.isEmpty() ? generic : name },
                                  { QStringLiteral("subtitle"), AppTexts::labelledText(generic, id, language) } });
    }
    return rows;
}

QString TrustedDevicesState::countText() const
{
    return QString::number(count()) + QLatin1Char(' ') + _context.text(QStringLiteral("trustedDevicesCount"));
}

void TrustedDevicesState::remove(const QString &deviceId)
{
    // The lambda holds deviceId by reference, so it must run before remove() returns.
    _context.store([&deviceId](AppState &state) { state.removeTrustedViewerDevice(deviceId); });
}

void TrustedDevicesState::clear()
{
    _context.store([](AppState &state) { state.clearTrustedViewerDevices(); });
}
