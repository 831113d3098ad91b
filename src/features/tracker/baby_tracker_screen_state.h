#pragma once

#include <functional>

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "core/app_state.h"
#include "core/app_texts.h"
#include "features/tracker/tracker_child_picker_state.h"
#include "features/tracker/tracker_entry_dialog_state.h"
#include "features/tracker/tracker_export_state.h"
#include "features/tracker/tracker_history_screen_state.h"
#include "features/tracker/tracker_overview_state.h"
#include "features/tracker/tracker_tour_state.h"

/**
 * The baby tracker of the current child: the child's name, the quick actions and the activity log (the first
 * entries in stored order, as card rows with their details text in the unit mode read at each rebuild). It keeps
 * no copy of the entries and rebuilds whenever the app state or the language changes. Adding and deleting go
 * straight to the app state; a write that fails is reported through errorRaised, as the change would not survive
 * the next start. Declared inline: `BabyTrackerScreenState { appState: ...; texts: ... }`.
 */
class BabyTrackerScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppState *appState READ appState WRITE setAppState NOTIFY inputsChanged)
    Q_PROPERTY(AppTexts *texts READ texts WRITE setTexts NOTIFY inputsChanged)
    Q_PROPERTY(QString childName READ childName NOTIFY contentChanged)
    Q_PROPERTY(bool usUnits READ usUnits NOTIFY contentChanged)
    Q_PROPERTY(QVariantList quickActions READ quickActions NOTIFY contentChanged)
    Q_PROPERTY(QVariantList activityLog READ activityLog NOTIFY contentChanged)
    Q_PROPERTY(bool empty READ empty NOTIFY contentChanged)
    Q_PROPERTY(TrackerChildPickerState *childPicker READ childPicker CONSTANT)
    Q_PROPERTY(TrackerExportState *exporter READ exporter CONSTANT)
    Q_PROPERTY(TrackerOverviewState *overview READ overview CONSTANT)
    Q_PROPERTY(TrackerTourState *tour READ tour CONSTANT)

public:
    static constexpr int kActivityLogLimit = 80;

    explicit BabyTrackerScreenState(QObject *parent = nullptr);

    AppState *appState() const { return _appState; }
    void setAppState(AppState *state);
    AppTexts *texts() const { return _texts; }
    void setTexts(AppTexts *texts);
    /// Where "now" comes from when a dialog opens and the overview is built (tests set a fixed one).
    void setClock(std::function<QDateTime()> clock) { _clock = std::move(clock); }

    QString childName() const;
    bool usUnits() const;
    QVariantList quickActions() const;
    QVariantList activityLog() const;
    bool empty() const;
    TrackerChildPickerState *childPicker() const { return _childPicker; }
    TrackerExportState *exporter() const { return _exporter; }
    /// The summary, charts and type chart; rebuilt with every change of the screen.
    TrackerOverviewState *overview() const { return _overview; }
    /// The first-run tour of this screen.
    TrackerTourState *tour() const { return _tour; }

    /// Readies `dialog` for `action` with the unit mode and the time of now.
    Q_INVOKABLE void openEntryDialog(TrackerEntryDialogState *dialog, const QString &action);
    /// Stores the dialog's values as a new entry of the current child, first in the list.
    Q_INVOKABLE void saveEntry(TrackerEntryDialogState *dialog);
    Q_INVOKABLE void deleteEntry(const QString &entryId);
    Q_INVOKABLE void setExpanded(const QString &entryId, bool expanded);
    /// Readies the history page for the current child with the unit mode of this moment.
    Q_INVOKABLE void openHistory(TrackerHistoryScreenState *history);
    /// Exports all of the current child's entries.
    Q_INVOKABLE void exportTracker();

Q_SIGNALS:
    void inputsChanged();
    void contentChanged();
    void errorRaised(const QString &message);

private:
    AppLocalizations localizations() const;
    TrackerOverviewInputs overviewInputs() const;
    template<typename Operation>
    void store(Operation operation);
    void reportStoreFailure(const QString &message);

    QPointer<AppState> _appState;
    QPointer<AppTexts> _texts;
    QMetaObject::Connection _stateSubscription;
    QMetaObject::Connection _languageSubscription;
    TrackerChildPickerState *_childPicker;
    TrackerExportState *_exporter;
    TrackerOverviewState *_overview;
    TrackerTourState *_tour;
    QSet<QString> _expanded;
    std::function<QDateTime()> _clock = [] { return QDateTime::currentDateTime(); };
};
