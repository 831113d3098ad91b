/*
 * Shows and edits where captures are stored and how long a recording may last. Choices are
 * checked, then go to the working copy as one edit; its changed signal refreshes the controls and,
 * while the tab is active, queues a folder lookup. The lookup leaves either a path or an error
 * behind, and locationText() turns that into the row's text.
 */
#include "features/settings/storage_settings_state.h"

#include <algorithm>
#include <iterator>

#include <QDir>
#include <QTimer>

#include "features/settings/settings_context.h"
#include "features/settings/settings_working_copy.h"
#include "services/storage/capture_storage_service.h"

namespace {

// In minutes, and used twice: for the options offered and as the only values chooseRecordLength
// accepts.
constexpr int kRecordLengths[] = { 1, 5, 10, 30, 60 };

QVariantMap segment(const QString &value, const QString &text, const QString &icon)
{
    return { { QStringLiteral("value"), value }, { QStringLiteral("text"), text }, { QStringLiteral("icon"), icon } };
}

} // namespace

StorageSettingsState::StorageSettingsState(SettingsContext &context, SettingsWorkingCopy &workingCopy,
                                           const CaptureStorageService &storage, QObject *parent)
    : QObject(parent), _context(context), _workingCopy(workingCopy), _storage(storage)
{
    connect(&_workingCopy, &SettingsWorkingCopy::changed, this, [this] {
        Q_EMIT changed();
        _scheduleLookup();
    });
    // The location row is announced too, since its loading text and error label are translated;
    // the folder itself is not looked up again.
    connect(&_context, &SettingsContext::languageChanged, this, [this] {
        Q_EMIT languageChanged();
        Q_EMIT changed();
        Q_EMIT locationChanged();
    });
}

QVariantList StorageSettingsState::modeOptions() const
{
    return { segment(QStringLiteral("automatic"), _context.text(QStringLiteral("automatic")),
                     QStringLiteral("auto_awesome")),
             segment(QStringLiteral("custom"), _context.text(QStringLiteral("custom")), QStringLiteral("folder")) };
}

QString StorageSettingsState::mode() const
{
    return _workingCopy.settings().captureStorageMode();
}

bool StorageSettingsState::choosesFolder() const
{
    return mode() == QLatin1String("custom");
}

QString StorageSettingsState::locationText() const
{
    if (!_answered)
        return _context.text(QStringLiteral("loading"));
    // Tested before the path, because a failed lookup leaves the path of an earlier successful one
    // in _location.
    if (!_locationError.isEmpty()) {
        return AppTexts::labelledText(_context.text(QStringLiteral("captureStorageUnavailable")), _locationError,
                                      _context.texts() ? _context.texts()->language() : QStringLiteral("en"));
    }
    return _location;
}

void StorageSettingsState::setActive(bool active)
{
    if (_active == active)
        return;
    _active = active;
    Q_EMIT activeChanged();
    // Does nothing when the tab was just hidden. Each time it is shown a new lookup is queued, and
    // an earlier answer stays visible until that one is done.
    _scheduleLookup();
}

void StorageSettingsState::_scheduleLookup()
{
    if (!_active || _lookupPending)
        return;
    // Several changes in one turn need one answer, for the copy as it is when the lookup runs.
    _lookupPending = true;
    // A zero timer fires once control is back in the event loop, and is dropped if this object is
    // destroyed first. An edit whose store fails emits changed at least three times, yet queues a
    // single lookup.
    QTimer::singleShot(0, this, &StorageSettingsState::_lookUpLocation);
}

void StorageSettingsState::_lookUpLocation()
{
    // Cleared before the work, so that a change made in answer to locationChanged can queue the
    // next lookup.
    _lookupPending = false;
    try {
        _location = _storage.effectiveStoragePath(_workingCopy.settings());
        _locationError.clear();
    } catch (const CaptureStorageError &error) {
        _locationError = QString::fromStdString(error.what());
    }
    // Set after a failure as well, otherwise the row would stay at the loading text.
    _answered = true;
    Q_EMIT locationChanged();
}

QVariantList StorageSettingsState::recordLengthOptions() const
{
    QVariantList options;
    for (int minutes : kRecordLengths) {
        options.append(QVariantMap { { QStringLiteral("value"), QString::number(minutes) },
                                     { QStringLiteral("label"), _recordLengthLabel(minutes) } });
    }
    return options;
}

QString StorageSettingsState::recordLength() const
{
    // A stored length outside the table is passed on unchanged: 15 gives "15", which matches none
    // of the options.
    return QString::number(_workingCopy.settings().maxRecordLengthMinutes());
}

QString StorageSettingsState::_recordLengthLabel(int minutes) const
{
    if (minutes == 60)
        return _context.text(QStringLiteral("recordLength1Hour"));
    const QString language = _context.texts() ? _context.texts()->language() : QStringLiteral("en");
    return AppTexts::fill(_context.text(QStringLiteral("recordLengthMinutes")),
                          { { QStringLiteral("minutes"), QString::number(minutes) } }, language);
}

void StorageSettingsState::chooseMode(const QString &mode)
{
    if (mode != QLatin1String("automatic") && mode != QLatin1String("custom"))
        return;
    BabyMonitorSettings::Changes changes;
    changes.captureStorageMode = mode;
    _workingCopy.edit(changes);
}

void StorageSettingsState::chooseFolder(const QUrl &folder)
{
    // Ignores a URL that names no local path, so the mode does not switch to custom without a
    // folder.
    if (!folder.isLocalFile() || folder.toLocalFile().isEmpty())
        return;
    BabyMonitorSettings::Changes changes;
    changes.captureStorageMode = QStringLiteral("custom");
    changes.captureStorageDirectory = QDir::toNativeSeparators(folder.toLocalFile());
    _workingCopy.edit(changes);
}

void StorageSettingsState::chooseRecordLength(const QString &minutes)
{
    bool ok = false;
    const int value = minutes.toInt(&ok);
    // The text must be a number and also one of the offered lengths: "30" is stored as 30, while
    // "15" parses but is ignored.
    if (!ok || std::find(std::begin(kRecordLengths), std::end(kRecordLengths), value) == std::end(kRecordLengths))
        return;
    BabyMonitorSettings::Changes changes;
    changes.maxRecordLengthMinutes = value;
    _workingCopy.edit(changes);
}
