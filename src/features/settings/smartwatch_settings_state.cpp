/*
 * Offers the watch display modes and switches as rows for the view, and turns each choice into an
 * edit of one setting. One table drives both directions: switches() reads the settings through it
 * and setSwitch() finds the setting to write in it. An edit comes back as the working copy's
 * changed signal, which is passed on so that the view reads the rows again.
 */
#include "features/settings/smartwatch_settings_state.h"

#include <array>

#include <QStringList>

#include "features/settings/settings_context.h"
#include "features/settings/settings_working_copy.h"

namespace {

// One switch row, tied to its setting by two member pointers: `read` is the getter on the
// settings, `write` the optional in Changes that an edit fills.
struct WatchSwitch
{
    const char *field;
    const char *titleKey;
    const char *helpKey; ///< empty: no line under the title
    bool (BabyMonitorSettings::*read)() const;
    std::optional<bool> BabyMonitorSettings::Changes::*write;
};

using S = BabyMonitorSettings;
using C = BabyMonitorSettings::Changes;
// The order here is the order of the rows. `field` is what the view hands back to setSwitch and
// can differ from the title key, as for watchKeepScreenAwake. The array size must follow the
// entries: with too few, the rest would hold null pointers that both loops use.
const std::array<WatchSwitch, 7> kSwitches { {
    { "watchShowSoundMeter", "watchShowSoundMeter", "", &S::watchShowSoundMeter, &C::watchShowSoundMeter },
    { "watchShowMotionMeter", "watchShowMotionMeter", "", &S::watchShowMotionMeter, &C::watchShowMotionMeter },
    { "watchShowBattery", "watchShowBattery", "", &S::watchShowBattery, &C::watchShowBattery },
    { "watchShowQuality", "watchShowQuality", "", &S::watchShowQuality, &C::watchShowQuality },
    { "watchShowTime", "watchShowTime", "watchShowTimeHelp", &S::watchShowTime, &C::watchShowTime },
    { "watchKeepScreenAwake", "watchKeepAwake", "watchKeepAwakeHelp", &S::watchKeepScreenAwake,
      &C::watchKeepScreenAwake },
    { "watchHighContrast", "watchHighContrast", "watchHighContrastHelp", &S::watchHighContrast,
      &C::watchHighContrast },
} };

// The modes chooseDisplayMode accepts. displayModeOptions spells out the same three values, so a
// mode added only there would be shown but ignored when chosen.
const QStringList kDisplayModes { QStringLiteral("videoAndMeters"), QStringLiteral("metersOnly"),
                                  QStringLiteral("videoOnly") };

} // namespace

SmartwatchSettingsState::SmartwatchSettingsState(SettingsContext &context, SettingsWorkingCopy &workingCopy,
                                                 QObject *parent)
    : QObject(parent), _context(context), _workingCopy(workingCopy)
{
    connect(&_workingCopy, &SettingsWorkingCopy::changed, this, &SmartwatchSettingsState::changed);
    // Both signals are needed: the mode options are notified by languageChanged, but the switch
    // rows, whose titles and help are translated too, by changed.
    connect(&_context, &SettingsContext::languageChanged, this, [this] {
        Q_EMIT languageChanged();
        Q_EMIT changed();
    });
}

QVariantList SmartwatchSettingsState::displayModeOptions() const
{
    const auto option = [this](const char *value, const char *key, const char *icon) {
        return QVariantMap { { QStringLiteral("value"), QLatin1String(value) },
                             { QStringLiteral("text"), _context.text(QLatin1String(key)) },
                             { QStringLiteral("icon"), QLatin1String(icon) } };
    };
    return { option("videoAndMeters", "watchVideoAndMeters", "splitscreen"),
             option("metersOnly", "watchMetersOnly", "monitor_heart"),
             option("videoOnly", "watchVideoOnly", "videocam") };
}

QString SmartwatchSettingsState::displayMode() const
{
    return _workingCopy.settings().watchDisplayMode();
}

QVariantList SmartwatchSettingsState::switches() const
{
    const BabyMonitorSettings &settings = _workingCopy.settings();
    QVariantList rows;
    for (const WatchSwitch &entry : kSwitches) {
        // An empty help key is recognised by its first character being the terminator, and gives
        // an empty text without a lookup; the key must therefore never be null.
        rows.append(QVariantMap {
            { QStringLiteral("field"), QLatin1String(entry.field) },
            { QStringLiteral("title"), _context.text(QLatin1String(entry.titleKey)) },
            { QStringLiteral("help"), *entry.helpKey ? _context.text(QLatin1String(entry.helpKey)) : QString() },
            { QStringLiteral("on"), (settings.*entry.read)() } });
    }
    return rows;
}

void SmartwatchSettingsState::chooseDisplayMode(const QString &mode)
{
    if (!kDisplayModes.contains(mode))
        return;
    BabyMonitorSettings::Changes changes;
    changes.watchDisplayMode = mode;
    _workingCopy.edit(changes);
}

void SmartwatchSettingsState::setSwitch(const QString &field, bool on)
{
    for (const WatchSwitch &entry : kSwitches) {
        if (field == QLatin1String(entry.field)) {
            BabyMonitorSettings::Changes changes;
            // Fills just the optional this entry points to. Switching watchShowTime off leaves
            // that optional holding false, which is different from an empty one.
            changes.*entry.write = on;
            _workingCopy.edit(changes);
            return;
        }
    }
}
