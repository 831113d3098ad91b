/*
 * Drives the viewer's media actions through named controls and checks the messages they send, the
 * signals they emit and the files they leave. Each test that needs the actions builds its own
 * Fixture, whose callbacks record outgoing messages and count thumbnails, so no state passes
 * between tests. Both peer callbacks return null, which keeps every control on its path without a
 * connection. The duration label is checked apart from this, as a static function fed from a
 * table.
 */
#include <QDir>
#include <QSignalSpy>
#include <QtTest>

#include "features/viewer/media/viewer_media_actions.h"
#include "support/temp_app_folders.h"

// The media actions' units on their own, without a camera: what they send, and what they do without a stream.
class TestViewerMediaUnits : public QObject
{
    Q_OBJECT

private:
    struct Fixture
    {
        Fixture()
            : actions(context())
        {
        }
        // Runs while actions is being initialised. The callbacks that record hold a pointer to
        // this Fixture, so a copied or moved Fixture would go on writing into the old one.
        ViewerMediaActions::Context context()
        {
            ViewerMediaActions::Context c;
            c.send = [this](const Json &message) { sent.push_back(message); };
            c.currentPeer = [] { return nullptr; };
            c.rendererPeer = [] { return nullptr; };
            c.settings = [] { return BabyMonitorSettings(); };
            c.captureFileStem = [] { return QStringLiteral("baby_tavrin_2026-12-14T14-32-04-123"); };
            // Wraps the key instead of translating it, so "loading" comes back as "<loading>" and
            // a test can tell which text was asked for in any language.
            c.text = [](const QString &key) { return QStringLiteral("<%1>").arg(key); };
            c.saveThumbnail = [this](const QByteArray &) { ++thumbnails; };
            return c;
        }
        // Members are built in this order and destroyed in reverse: the folders, the message list
        // and the counter must stand before actions and outlive it, because its callbacks write to
        // them.
        TempAppFolders folders;
        std::vector<Json> sent;
        int thumbnails = 0;
        ViewerMediaActions actions;
    };

private Q_SLOTS:
    void listeningIsLocalAndTheVideoPreferenceIsSent()
    {
        Fixture f;
        QSignalSpy listen(&f.actions.preferences(), &ViewerMediaPreferences::listenEnabledChanged);
        QSignalSpy video(&f.actions.preferences(), &ViewerMediaPreferences::videoEnabledChanged);
        QVERIFY(f.actions.handleControl(QStringLiteral("listen")));
        QCOMPARE(listen.size(), 1);
        QCOMPARE(listen.at(0).at(0).toBool(), false);
        QVERIFY(f.sent.empty());

        f.actions.handleControl(QStringLiteral("video"));
        // A camera that answered anew has forgotten the preference: an "off" goes again, an "on" needs nothing.
        f.actions.peerReplaced();
        // The second press turns video back on. The sends are off from the first press, off again
        // from the replaced peer, then on from this press; the last replacement adds none.
        f.actions.handleControl(QStringLiteral("video"));
        f.actions.peerReplaced();
        const Json off = { { "type", "viewer-media-preference" }, { "videoEnabled", false } };
        const Json on = { { "type", "viewer-media-preference" }, { "videoEnabled", true } };
        QCOMPARE(f.sent, (std::vector<Json> { off, off, on }));
        // Two presses give two changes: resending the preference to a replaced peer must not count
        // as one.
        QCOMPARE(video.size(), 2);
        QVERIFY(f.actions.preferences().videoEnabled());
        QVERIFY(!f.actions.preferences().listenEnabled());
    }

    void withoutAnAnswerNothingStarts()
    {
        Fixture f;
        QSignalSpy snacks(&f.actions, &ViewerMediaActions::snackBarRequested);
        QSignalSpy recording(&f.actions, &ViewerMediaActions::recordingChanged);
        QSignalSpy preview(&f.actions, &ViewerMediaActions::snapshotPreviewChanged);

        // Talking before an offer was answered: the loading text, nothing sent.
        f.actions.handleControl(QStringLiteral("talk"));
        QCOMPARE(snacks.size(), 1);
        QCOMPARE(snacks.at(0).at(0).toString(), QStringLiteral("<loading>"));
        QVERIFY(!f.actions.talkBack().talking());
        QVERIFY(f.sent.empty());

        // Recording and snapshots without a received stream: nothing, not even a folder's file; the recording
        // says why.
        f.actions.handleControl(QStringLiteral("record"));
        f.actions.handleControl(QStringLiteral("snapshot"));
        // Lets events already posted be delivered first, so a late signal would still be seen by
        // the checks below.
        QCoreApplication::processEvents();
        QCOMPARE(snacks.size(), 2);
        QCOMPARE(snacks.at(1).at(0).toString(), QStringLiteral("<recordingFailed>: Video stream is not ready"));
        QVERIFY(recording.isEmpty());
        QVERIFY(preview.isEmpty());
        QCOMPARE(f.thumbnails, 0);
        QVERIFY(f.actions.recordingLabel().isEmpty());
        // The folder itself may have been created; what must not be there is anything inside it.
        QVERIFY(!QDir(f.folders.path(QStringLiteral("Documents/Velmora/Snapshots"))).exists()
                || QDir(f.folders.path(QStringLiteral("Documents/Velmora/Snapshots"))).isEmpty());

        // Controls of other parts of the screen are not these units'.
        QVERIFY(!f.actions.handleControl(QStringLiteral("share")));
        QVERIFY(!f.actions.handleControl(QStringLiteral("lullaby")));
    }

    void durationLabel_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("label");
        // The casts matter: Qt Test requires the streamed type to match the column's, and a plain
        // 0 is an int.
        QTest::newRow("start") << qint64(0) << "00:00";
        QTest::newRow("4 min 7 s") << qint64(247) << "04:07";
        QTest::newRow("59:59") << qint64(3599) << "59:59";
        // 3661 seconds are 61 minutes and 1 second; the whole hour is dropped, leaving minute 1
        // and second 1.
        QTest::newRow("minutes within the hour") << qint64(3661) << "01:01";
    }

    void durationLabel()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, label);
        QCOMPARE(ViewerRecording::durationLabel(seconds), label);
    }

    void aNewSnapshotReplacesThePreviewWhichThenGoes()
    {
        Fixture f;
        ViewerSnapshot &snapshots = f.actions.snapshots();
        // Shortened before the first preview is shown, so that the wait below ends well within its
        // default timeout.
        snapshots.setPreviewMs(300);
        QSignalSpy preview(&f.actions, &ViewerMediaActions::snapshotPreviewChanged);
        snapshots._showSnapshotPreview(QStringLiteral("/captures/a_snapshot.png"));
        snapshots._showSnapshotPreview(QStringLiteral("/captures/b_snapshot.png"));
        QCOMPARE(f.actions.snapshotPreview(), QUrl::fromLocalFile(QStringLiteral("/captures/b_snapshot.png")));
        QTRY_VERIFY(f.actions.snapshotPreviewPath().isEmpty());
        QCOMPARE(preview.size(), 3); // a, b, then cleared once
    }
};

// No window system is needed here, but the preview's expiry and processEvents need the core
// application this creates.
QTEST_GUILESS_MAIN(TestViewerMediaUnits)
#include "tst_viewer_media_units.moc"
