/*
 * Keeps everything typed or chosen in one entry dialog and turns it into the fields of a new
 * entry. begin() resets the whole state, the setters then change single values and announce real
 * changes, and draft() reads the result without altering anything. `_action` decides which rows
 * show and which entry type is stored, while `_usUnits` picks both the label keys and the
 * conversion to metric, so both stay fixed between two calls of begin().
 */
#include "features/tracker/tracker_entry_dialog_state.h"

#include "features/tracker/tracker_texts.h"
#include "features/tracker/tracker_units.h"

TrackerEntryDialogState::TrackerEntryDialogState(QObject *parent)
    : QObject(parent)
{
    // Starts from the default action so the times and feeding kind are valid before a view calls
    // begin() with real arguments.
    begin(_action, false, QDateTime::currentDateTime());
}

void TrackerEntryDialogState::begin(const QString &action, bool usUnits, const QDateTime &now)
{
    _action = action;
    _usUnits = usUnits;
    _entryTime = now;
    // The default sleep lasts 3600 seconds: opened at 10:30, it runs from 09:30 to 10:30.
    _sleepStart = now.addSecs(-3600);
    _sleepEnd = now;
    _feedingType = QStringLiteral("milk");
    _wet = true;
    _dirty = false;
    _note.clear();
    _milkText.clear();
    _weightText.clear();
    _heightText.clear();
    _temperatureText.clear();
    _photos.clear();
    // The signals go out after every member is reset, so a handler never reads values of the
    // previous entry. showsMilkAmount depends on the action too but is announced by valuesChanged,
    // so opened alone would not refresh it.
    Q_EMIT opened();
    Q_EMIT valuesChanged();
    Q_EMIT fieldsChanged();
    Q_EMIT photosChanged();
}

bool TrackerEntryDialogState::showsSleep() const { return is("sleep"); }
bool TrackerEntryDialogState::showsFeeding() const { return is("feeding"); }
bool TrackerEntryDialogState::showsDiaper() const { return is("diaper"); }
bool TrackerEntryDialogState::showsWeight() const { return is("weight"); }
bool TrackerEntryDialogState::showsHeight() const { return is("height"); }
bool TrackerEntryDialogState::showsTemperature() const { return is("temperature"); }

bool TrackerEntryDialogState::showsPhotos() const
{
    return is("feeding") || is("diaper") || is("medicine") || is("note");
}

bool TrackerEntryDialogState::showsMilkAmount() const
{
    // The other kinds, "breast", "solid" and "snack", have no amount row.
    return showsFeeding() && (_feedingType == QLatin1String("milk") || _feedingType == QLatin1String("formula"));
}

QString TrackerEntryDialogState::milkKey() const { return TrackerUnits(_usUnits).milkKey(); }
QString TrackerEntryDialogState::weightKey() const { return TrackerUnits(_usUnits).weightKey(); }
QString TrackerEntryDialogState::heightKey() const { return TrackerUnits(_usUnits).heightKey(); }
QString TrackerEntryDialogState::temperatureKey() const { return TrackerUnits(_usUnits).temperatureKey(); }

QStringList TrackerEntryDialogState::feedingKinds()
{
    return { QStringLiteral("milk"), QStringLiteral("formula"), QStringLiteral("breast"), QStringLiteral("solid"),
             QStringLiteral("snack") };
}

void TrackerEntryDialogState::setEntryTime(const QDateTime &value)
{
    // QDateTime compares moments, not wall-clock readings: 10:00 at UTC and 12:00 at UTC+2 are
    // equal, so handing back the same moment in another offset changes nothing.
    if (!value.isValid() || value == _entryTime)
        return;
    _entryTime = value.toLocalTime();
    Q_EMIT valuesChanged();
}

void TrackerEntryDialogState::setSleepStart(const QDateTime &value)
{
    if (!value.isValid() || value == _sleepStart)
        return;
    _sleepStart = value.toLocalTime();
    Q_EMIT valuesChanged();
}

void TrackerEntryDialogState::setSleepEnd(const QDateTime &value)
{
    if (!value.isValid() || value == _sleepEnd)
        return;
    _sleepEnd = value.toLocalTime();
    Q_EMIT valuesChanged();
}

QString TrackerEntryDialogState::entryTimeText() const { return TrackerTexts::_formatDateTime(_entryTime); }
QString TrackerEntryDialogState::sleepStartText() const { return TrackerTexts::_formatDateTime(_sleepStart); }
QString TrackerEntryDialogState::sleepEndText() const { return TrackerTexts::_formatDateTime(_sleepEnd); }

void TrackerEntryDialogState::setFeedingType(const QString &kind)
{
    // Refusing unknown kinds keeps feedingTypeIndex() from becoming -1.
    if (kind == _feedingType || !feedingKinds().contains(kind))
        return;
    _feedingType = kind;
    Q_EMIT valuesChanged();
}

void TrackerEntryDialogState::setWet(bool wet)
{
    if (wet == _wet)
        return;
    _wet = wet;
    Q_EMIT valuesChanged();
}

void TrackerEntryDialogState::setDirty(bool dirty)
{
    if (dirty == _dirty)
        return;
    _dirty = dirty;
    Q_EMIT valuesChanged();
}

QVariantList TrackerEntryDialogState::photos() const
{
    return TrackerAttachmentList::rows(_photos.paths());
}

void TrackerEntryDialogState::addPhotos(const QList<QUrl> &picked)
{
    // The list reports whether it changed, and views are told only then.
    if (_photos.add(picked))
        Q_EMIT photosChanged();
}

void TrackerEntryDialogState::removePhoto(const QString &path)
{
    if (_photos.remove(path))
        Q_EMIT photosChanged();
}

BabyTrackerEntry::Fields TrackerEntryDialogState::draft() const
{
    const TrackerUnits units(_usUnits);
    const bool sleep = showsSleep();
    BabyTrackerEntry::Fields fields;
    fields.type = TrackerTexts::storedType(_action);
    fields.note = _note;
    // A sleep is dated by its end: one from 22:00 to 06:00 belongs to the day of waking. The entry
    // time is not used for it.
    fields.createdAt = Timestamp::fromDateTime(sleep ? _sleepEnd : _entryTime);
    fields.imagePaths = _photos.paths();
    if (sleep) {
        fields.sleepStartAt = Timestamp::fromDateTime(_sleepStart);
        fields.sleepEndAt = Timestamp::fromDateTime(_sleepEnd);
    }
    // These three are filled for every action, so the draft of a note also carries a feeding kind
    // and diaper flags; the type tells which of them matter.
    fields.feedingType = _feedingType;
    fields.diaperWet = _wet;
    fields.diaperDirty = _dirty;
    // A hidden field keeps what was typed into it: the values come from every field's text.
    fields.milkMl = units.typedMilkMl(_milkText);
    fields.weightKg = units.typedWeightKg(_weightText);
    fields.heightCm = units.typedHeightCm(_heightText);
    fields.temperatureC = units.typedTemperatureC(_temperatureText);
    return fields;
}
