#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "features/tracker/tracker_attachment_list.h"
#include "models/baby_tracker_entry.h"

/**
 * What the entry dialog of one quick action holds from opening to closing: the unit mode read at opening, the
 * typed field texts, the entry time, the sleep times, the feeding kind, the diaper flags and the photos. draft()
 * turns it into the metric values of a new entry. Which rows the dialog shows follows from the action. Times are
 * kept as local times whatever form a view hands them in (a QML date arrives with an offset), since entries store
 * the wall-clock time.
 */
class TrackerEntryDialogState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString action READ action NOTIFY opened)
    Q_PROPERTY(bool usUnits READ usUnits NOTIFY opened)
    Q_PROPERTY(bool showsSleep READ showsSleep NOTIFY opened)
    Q_PROPERTY(bool showsFeeding READ showsFeeding NOTIFY opened)
    Q_PROPERTY(bool showsDiaper READ showsDiaper NOTIFY opened)
    Q_PROPERTY(bool showsWeight READ showsWeight NOTIFY opened)
    Q_PROPERTY(bool showsHeight READ showsHeight NOTIFY opened)
    Q_PROPERTY(bool showsTemperature READ showsTemperature NOTIFY opened)
    Q_PROPERTY(bool showsPhotos READ showsPhotos NOTIFY opened)
    Q_PROPERTY(bool showsMilkAmount READ showsMilkAmount NOTIFY valuesChanged)
    Q_PROPERTY(QString milkKey READ milkKey NOTIFY opened)
    Q_PROPERTY(QString weightKey READ weightKey NOTIFY opened)
    Q_PROPERTY(QString heightKey READ heightKey NOTIFY opened)
    Q_PROPERTY(QString temperatureKey READ temperatureKey NOTIFY opened)
    Q_PROPERTY(QStringList feedingKinds READ feedingKinds CONSTANT)

    Q_PROPERTY(QDateTime entryTime READ entryTime WRITE setEntryTime NOTIFY valuesChanged)
    Q_PROPERTY(QDateTime sleepStart READ sleepStart WRITE setSleepStart NOTIFY valuesChanged)
    Q_PROPERTY(QDateTime sleepEnd READ sleepEnd WRITE setSleepEnd NOTIFY valuesChanged)
    Q_PROPERTY(QString entryTimeText READ entryTimeText NOTIFY valuesChanged)
    Q_PROPERTY(QString sleepStartText READ sleepStartText NOTIFY valuesChanged)
    Q_PROPERTY(QString sleepEndText READ sleepEndText NOTIFY valuesChanged)
    Q_PROPERTY(QString feedingType READ feedingType WRITE setFeedingType NOTIFY valuesChanged)
    Q_PROPERTY(int feedingTypeIndex READ feedingTypeIndex NOTIFY valuesChanged)
    Q_PROPERTY(bool wet READ wet WRITE setWet NOTIFY valuesChanged)
    Q_PROPERTY(bool dirty READ dirty WRITE setDirty NOTIFY valuesChanged)
    Q_PROPERTY(QString note MEMBER _note NOTIFY fieldsChanged)
    Q_PROPERTY(QString milkText MEMBER _milkText NOTIFY fieldsChanged)
    Q_PROPERTY(QString weightText MEMBER _weightText NOTIFY fieldsChanged)
    Q_PROPERTY(QString heightText MEMBER _heightText NOTIFY fieldsChanged)
    Q_PROPERTY(QString temperatureText MEMBER _temperatureText NOTIFY fieldsChanged)
    Q_PROPERTY(QVariantList photos READ photos NOTIFY photosChanged)

public:
    explicit TrackerEntryDialogState(QObject *parent = nullptr);

    /// A fresh state for `action` at `now`: empty fields, sleep from an hour before now to now, "milk", wet and
    /// not dirty, no photos.
    void begin(const QString &action, bool usUnits, const QDateTime &now);

    const QString &action() const { return _action; }
    bool usUnits() const { return _usUnits; }
    bool showsSleep() const;
    bool showsFeeding() const;
    bool showsDiaper() const;
    bool showsWeight() const;
    bool showsHeight() const;
    bool showsTemperature() const;
    bool showsPhotos() const;
    bool showsMilkAmount() const;
    QString milkKey() const;
    QString weightKey() const;
    QString heightKey() const;
    QString temperatureKey() const;
    static QStringList feedingKinds();

    QDateTime entryTime() const { return _entryTime; }
    void setEntryTime(const QDateTime &value);
    QDateTime sleepStart() const { return _sleepStart; }
    void setSleepStart(const QDateTime &value);
    QDateTime sleepEnd() const { return _sleepEnd; }
    void setSleepEnd(const QDateTime &value);
    QString entryTimeText() const;
    QString sleepStartText() const;
    QString sleepEndText() const;
    const QString &feedingType() const { return _feedingType; }
    void setFeedingType(const QString &kind);
    int feedingTypeIndex() const { return int(feedingKinds().indexOf(_feedingType)); }
    bool wet() const { return _wet; }
    void setWet(bool wet);
    bool dirty() const { return _dirty; }
    void setDirty(bool dirty);
    void setNote(const QString &text) { _note = text; }
    void setMilkText(const QString &text) { _milkText = text; }
    void setWeightText(const QString &text) { _weightText = text; }
    void setHeightText(const QString &text) { _heightText = text; }
    void setTemperatureText(const QString &text) { _temperatureText = text; }

    QVariantList photos() const;
    const QStringList &photoPaths() const { return _photos.paths(); }
    /// The files chosen in the file picker, in its order.
    Q_INVOKABLE void addPhotos(const QList<QUrl> &picked);
    Q_INVOKABLE void removePhoto(const QString &path);

    /// The values of the new entry, all metric; id and child are the store's to give.
    BabyTrackerEntry::Fields draft() const;

Q_SIGNALS:
    void opened();
    void valuesChanged();
    void fieldsChanged();
    void photosChanged();

private:
    bool is(const char *action) const { return _action == QLatin1String(action); }

    QString _action = QStringLiteral("note");
    bool _usUnits = false;
    QDateTime _entryTime;
    QDateTime _sleepStart;
    QDateTime _sleepEnd;
    QString _feedingType;
    bool _wet = true;
    bool _dirty = false;
    QString _note;
    QString _milkText;
    QString _weightText;
    QString _heightText;
    QString _temperatureText;
    TrackerAttachmentList _photos;
};
