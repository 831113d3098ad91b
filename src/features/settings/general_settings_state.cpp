/*
 * Feeds a settings page from two sources and writes back to each: app-wide values go through the
 * context's store(), the background audio switch through the working copy's edit(). The getters
 * for language and units read the app state on each call and fall back to defaults while there is
 * none. The setters send no change signal themselves; the page is refreshed when the working copy
 * or the context reports a change. The device name is the exception, copied once into a member and
 * not followed afterwards.
 */
#include "features/settings/general_settings_state.h"

#include <QTimer>

#include "core/app_localizations.h"
#include "features/home/home_screen_state.h"
#include "features/settings/settings_context.h"
#include "features/settings/settings_working_copy.h"

namespace {

const QString kSystemLanguage = QStringLiteral("system");

QVariantMap option(const QString &value, const QString &label)
{
    return { { QStringLiteral("value"), value }, { QStringLiteral("label"), label } };
}

} // namespace

GeneralSettingsState::GeneralSettingsState(SettingsContext &context, SettingsWorkingCopy &workingCopy, QObject *parent)
    : QObject(parent), _context(context), _workingCopy(workingCopy)
{
    // Also covers the language choice and the unit mode, because the working copy passes on
    // changes of the app state.
    connect(&_workingCopy, &SettingsWorkingCopy::changed, this, &GeneralSettingsState::changed);
    connect(&_context, &SettingsContext::stateChanged, this, &GeneralSettingsState::_fillDeviceNameOnce);
    connect(&_context, &SettingsContext::languageChanged, this, [this] {
        // The option labels are translated text, so both option lists must be read again;
        // changed() does the same for unitsNote.
        Q_EMIT languageOptionsChanged();
        Q_EMIT changed();
    });
    // The app state may be there already, and waiting for stateChanged alone could then leave the
    // name empty.
    _fillDeviceNameOnce();
}

void GeneralSettingsState::_fillDeviceNameOnce()
{
    // A flag rather than a test for an empty name, so that an empty stored name also counts as
    // filled.
    if (_deviceNameFilled || !_context.appState())
        return;
    _deviceNameFilled = true;
    _initialDeviceName = _context.appState()->deviceName();
    Q_EMIT initialDeviceNameChanged();
}

QVariantList GeneralSettingsState::languageOptions() const
{
    QVariantList options { option(kSystemLanguage, _context.text(QStringLiteral("systemLanguage"))) };
    for (const auto &[code, name] : AppLocalizations::languageNames())
        options.append(option(code, name));
    return options;
}

QString GeneralSettingsState::languageValue() const
{
    const AppState *state = _context.appState();
    if (!state || !state->locale())
        return kSystemLanguage;
    return AppLocalizations::canonicalLanguageCode(*state->locale());
}

QVariantList GeneralSettingsState::unitOptions() const
{
    return { option(QStringLiteral("auto"), _context.text(QStringLiteral("measurementUnitsAuto"))),
             option(QStringLiteral("metric"), _context.text(QStringLiteral("measurementUnitsMetric"))),
             option(QStringLiteral("us"), _context.text(QStringLiteral("measurementUnitsUs"))) };
}

QString GeneralSettingsState::unitMode() const
{
    const AppState *state = _context.appState();
    return state ? state->measurementUnitMode() : QStringLiteral("auto");
}

QString GeneralSettingsState::unitsNote() const
{
    const AppState *state = _context.appState();
    // Without an app state the note names the metric system.
    const bool us = state && state->usesUsMeasurementUnits();
    return _context.text(us ? QStringLiteral("measurementUnitsResolvedUs")
                            : QStringLiteral("measurementUnitsResolvedMetric"));
}

bool GeneralSettingsState::backgroundAudio() const
{
    return _workingCopy.settings().backgroundAudio();
}

void GeneralSettingsState::changeLocale(const QString &choice)
{
    if (choice.isEmpty())
        return;
    // The delay lets the control that had the focus let go of it before the whole interface is rebuilt in the new
    // language; `this` goes with the page, so a page closed meanwhile changes nothing.
    QTimer::singleShot(0, this, [this, choice] {
        // An absent code stands for the system language, so the word "system" is not stored as a
        // locale.
        const std::optional<QString> code = choice == kSystemLanguage ? std::nullopt : std::optional(choice);
        _context.store([&code](AppState &state) { state.setLocale(code); });
    });
}

void GeneralSettingsState::setUnitMode(const QString &mode)
{
    _context.store([&mode](AppState &state) { state.setMeasurementUnitMode(mode); });
}

void GeneralSettingsState::saveDeviceName(const QString &text)
{
    _context.store([&text](AppState &state) { state.setDeviceDisplayName(text); });
}

void GeneralSettingsState::setBackgroundAudio(bool on)
{
    BabyMonitorSettings::Changes changes;
    changes.backgroundAudio = on;
    _workingCopy.edit(changes);
}

void GeneralSettingsState::resetFirstTimeHelp()
{
    // The message depends on the result of store(), so a reset that was not stored is not
    // announced as done.
    if (_context.store([](AppState &state) { state.resetFirstTimeHelpItems(); }))
        Q_EMIT _context.snackRequested(_context.text(QStringLiteral("resetFirstTimeHelpDone")));
}

QUrl GeneralSettingsState::sitePageUrl(const QString &path)
{
    // The slash is added here, so `path` comes without one: "privacy" becomes "/privacy", and an
    // empty path becomes "/".
    return HomeScreenState::siteUrl(QLatin1Char('/') + path);
}

void GeneralSettingsState::openSitePage(const QString &path)
{
    HomeScreenState::openExternalSite(QLatin1Char('/') + path);
}
