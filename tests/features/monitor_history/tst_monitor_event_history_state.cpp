#include <QSignalSpy>
#include <QtTest>

#include "core/app_state.h"
#include "features/monitor_history/monitor_event_history_state.h"
#include "platform/memory_secure_store.h"
#include "platform/preference_store.h"
#include "support/temp_app_folders.h"

class TestMonitorEventHistoryState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void listsOnlyItsStreamAndRoleAndFollowsChanges()
    {
        TempAppFolders folders;
        PreferenceStore prefs = PreferenceStore::open(folders.path(QStringLiteral("p.json")));
        MemorySecureStore secure;
        AppState state(prefs, secure);
        state.load();
        const QString camera = QStringLiteral("camera");
        state.addMonitorEventHistory(QStringLiteral("s1"), camera, QStringLiteral("sound"), 0.506, 0.35, {}, {}, {});
        state.addMonitorEventHistory(QStringLiteral("s1"), QStringLiteral("viewer"), QStringLiteral("motion"), 0.9,
            0.4, {}, {}, {});
        state.addMonitorEventHistory(QStringLiteral("s2"), camera, QStringLiteral("motion"), 0.9, 0.4, {}, {}, {});

        MonitorEventHistoryState history;
        history.setAppState(&state);
        history.setStreamId(QStringLiteral("s1"));
        history.setRole(camera);
        QCOMPARE(history.events().size(), 1);
        const QVariantMap row = history.events().first().toMap();
        QCOMPARE(row.value(QStringLiteral("type")).toString(), QStringLiteral("sound"));
        QCOMPARE(row.value(QStringLiteral("percent")).toInt(), 51);
        QVERIFY(!row.value(QStringLiteral("time")).toString().isEmpty());

        // A new alert of this stream shows without reopening the page.
        QSignalSpy changed(&history, &MonitorEventHistoryState::eventsChanged);
        state.addMonitorEventHistory(QStringLiteral("s1"), camera, QStringLiteral("motion"), 0.7, 0.4, {}, {}, {});
        QVERIFY(!changed.isEmpty());
        QCOMPARE(history.events().size(), 2);
    }
};

QTEST_MAIN(TestMonitorEventHistoryState)
#include "tst_monitor_event_history_state.moc"
