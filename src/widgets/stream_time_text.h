#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

/**
 * The clock text of one point in time for QML: set `time` (local or UTC, shown in local time) and bind `text`.
 * `use24HourClock` starts as the system's preference; a view may override it.
 */
class StreamTimeText : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QDateTime time READ time WRITE setTime NOTIFY textChanged)
    Q_PROPERTY(bool use24HourClock READ use24HourClock WRITE setUse24HourClock NOTIFY textChanged)
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
    /// The widest text this clock form can show, for a badge that keeps its width while the seconds change.
    Q_PROPERTY(QString widestText READ widestText NOTIFY textChanged)

public:
    explicit StreamTimeText(QObject *parent = nullptr);

    QDateTime time() const { return _time; }
    void setTime(const QDateTime &time);
    bool use24HourClock() const { return _use24HourClock; }
    void setUse24HourClock(bool value);
    QString text() const;
    QString widestText() const;

Q_SIGNALS:
    void textChanged();

private:
    QDateTime _time;
    bool _use24HourClock;
};
