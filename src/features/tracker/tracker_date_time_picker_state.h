#pragma once

#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include "features/tracker/tracker_date_range.h"

/**
 * One date-and-time choice: a month calendar limited to TrackerDateRange around the day it was opened, then an hour
 * and a minute in the interface's 12- or 24-hour style. Months are 1-12 here; the view turns them into MonthGrid's
 * 0-11. The value it was opened on stays untouched until finish() gives the new one.
 */
class TrackerDateTimePickerState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int shownYear READ shownYear NOTIFY shownMonthChanged)
    Q_PROPERTY(int shownMonth READ shownMonth NOTIFY shownMonthChanged)
    Q_PROPERTY(QString shownMonthTitle READ shownMonthTitle NOTIFY shownMonthChanged)
    Q_PROPERTY(bool canPageBack READ canPageBack NOTIFY shownMonthChanged)
    Q_PROPERTY(bool canPageForward READ canPageForward NOTIFY shownMonthChanged)
    Q_PROPERTY(int revision READ revision NOTIFY pickChanged)
    Q_PROPERTY(bool datePicked READ datePicked NOTIFY pickChanged)
    Q_PROPERTY(int pickedYear READ pickedYear NOTIFY pickChanged)
    Q_PROPERTY(int pickedMonth READ pickedMonth NOTIFY pickChanged)
    Q_PROPERTY(int pickedDay READ pickedDay NOTIFY pickChanged)
    Q_PROPERTY(QString pickedDateText READ pickedDateText NOTIFY pickChanged)
    Q_PROPERTY(int initialHour READ initialHour NOTIFY pickChanged)
    Q_PROPERTY(int initialMinute READ initialMinute NOTIFY pickChanged)
    Q_PROPERTY(QStringList hourLabels READ hourLabels CONSTANT)
    Q_PROPERTY(QStringList minuteLabels READ minuteLabels CONSTANT)

public:
    explicit TrackerDateTimePickerState(QObject *parent = nullptr);

    /// Starts a choice on `value` with the range counted from `now`.
    void begin(const QDateTime &value, const QDateTime &now);
    /// The same from the current time.
    Q_INVOKABLE void begin(const QDateTime &value);

    int shownYear() const { return _shownYear; }
    int shownMonth() const { return _shownMonth; }
    QString shownMonthTitle() const;
    bool canPageBack() const;
    bool canPageForward() const;
    Q_INVOKABLE void pageBack();
    Q_INVOKABLE void pageForward();

    Q_INVOKABLE bool isSelectable(int year, int month, int day) const;
    /// Counts the choices begun, so that views re-read isSelectable() for each.
    int revision() const { return _revision; }
    /// Takes a selectable day; any other is ignored.
    Q_INVOKABLE void pickDate(int year, int month, int day);
    bool datePicked() const { return _picked.isValid(); }
    int pickedYear() const { return _picked.year(); }
    int pickedMonth() const { return _picked.month(); }
    int pickedDay() const { return _picked.day(); }
    QString pickedDateText() const;
    int initialHour() const { return _value.time().hour(); }
    int initialMinute() const { return _value.time().minute(); }

    /// 24 labels, one per hour from midnight: "00".."23", or "12 AM".."11 PM" where the interface uses 12 hours.
    QStringList hourLabels() const;
    QStringList minuteLabels() const;
    static bool uses24HourClock();

    /// The picked date at `hour`:`minute`, local, seconds zero; announced by `finished`.
    Q_INVOKABLE QDateTime finish(int hour, int minute);

    TrackerDateRange range() const { return _range; }

Q_SIGNALS:
    void shownMonthChanged();
    void pickChanged();
    void finished(const QDateTime &value);

private:
    void showMonth(int year, int month);

    TrackerDateRange _range;
    QDateTime _value;
    QDate _picked;
    int _shownYear = 0;
    int _shownMonth = 1;
    int _revision = 0;
};
