#pragma once

#include <functional>

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "core/app_state.h"
#include "core/app_texts.h"

/**
 * The tracker's history page of one child: a month calendar (no limit either way) with a mark on each day that
 * has an entry, the selected day and that day's entries as card rows. The child and the unit mode are the ones
 * given when the page opens (begin); the entries are read from the app state at every rebuild, so a deleted
 * entry leaves the page at once. Declared inline: `TrackerHistoryScreenState { appState: ...; texts: ... }`.
 */
class TrackerHistoryScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppState *appState READ appState WRITE setAppState NOTIFY inputsChanged)
    Q_PROPERTY(AppTexts *texts READ texts WRITE setTexts NOTIFY inputsChanged)
    Q_PROPERTY(QString childId READ childId NOTIFY contentChanged)
    Q_PROPERTY(bool usUnits READ usUnits NOTIFY contentChanged)
    Q_PROPERTY(QString visibleMonthText READ visibleMonthText NOTIFY contentChanged)
    Q_PROPERTY(QString selectedDayText READ selectedDayText NOTIFY contentChanged)
    Q_PROPERTY(QVariantList calendarCells READ calendarCells NOTIFY contentChanged)
    Q_PROPERTY(QVariantList dayEntries READ dayEntries NOTIFY contentChanged)

public:
    explicit TrackerHistoryScreenState(QObject *parent = nullptr);

    AppState *appState() const { return _appState; }
    void setAppState(AppState *state);
    AppTexts *texts() const { return _texts; }
    void setTexts(AppTexts *texts);
    /// Where "today" comes from when the page opens (tests set a fixed one).
    void setClock(std::function<QDateTime()> clock) { _clock = std::move(clock); }

    /// Opens the page on `childId` with the unit mode of this moment: this month, today selected.
    Q_INVOKABLE void begin(const QString &childId, bool usUnits);

    const QString &childId() const { return _childId; }
    bool usUnits() const { return _usUnits; }
    const QDate &visibleMonth() const { return _visibleMonth; }
    const QDate &selectedDay() const { return _selectedDay; }
    /// "3-2025": the month without a leading zero, the year.
    QString visibleMonthText() const;
    /// "07-03": the selected day and month.
    QString selectedDayText() const;
    /// Cells of the visible month: `day` (0 for an empty leading cell), `marked`, `selected`.
    QVariantList calendarCells() const;
    /// The selected day's entries in stored order, as entry card rows.
    QVariantList dayEntries() const;

    Q_INVOKABLE void showPreviousMonth();
    Q_INVOKABLE void showNextMonth();
    /// Selects day `day` of the visible month; the month stays.
    Q_INVOKABLE void selectDay(int day);
    Q_INVOKABLE void setExpanded(const QString &entryId, bool expanded);

Q_SIGNALS:
    void inputsChanged();
    void contentChanged();

private:
    QList<BabyTrackerEntry> entries() const;
    AppLocalizations localizations() const;

    QPointer<AppState> _appState;
    QPointer<AppTexts> _texts;
    QMetaObject::Connection _stateSubscription;
    QMetaObject::Connection _languageSubscription;
    std::function<QDateTime()> _clock = [] { return QDateTime::currentDateTime(); };
    QString _childId;
    bool _usUnits = false;
    QDate _visibleMonth;
    QDate _selectedDay;
    QSet<QString> _expanded;
};
