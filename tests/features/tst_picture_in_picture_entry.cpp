#include <stdexcept>

#include <QtTest>

#include "features/picture_in_picture_entry.h"

namespace {

enum class Native { Refuses, Enters, Throws };

/// An entry with short waits over a platform answer chosen per case; records what the platform was asked.
struct EntryFixture
{
    explicit EntryFixture(Native native)
        : entry([this] { return allowed; },
              [this, native] {
                  ++nativeCalls;
                  if (native == Native::Throws)
                      throw std::runtime_error("channel gone");
                  return native == Native::Enters;
              })
    {
        entry.setTiming({ .firstWaitMs = 20, .secondWaitMs = 10 });
        QObject::connect(&entry, &PictureInPictureEntry::activeChanged, [this] { layouts.append(entry.active()); });
    }

    bool allowed = true;
    int nativeCalls = 0;
    QList<bool> layouts; ///< the layout after each change: true is the reduced one
    PictureInPictureEntry entry;
};

} // namespace

Q_DECLARE_METATYPE(Native)

class TestPictureInPictureEntry : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    /// The reduced layout comes first; it stays only where the platform entered its picture-in-picture.
    void theLayoutFollowsThePlatformsAnswer_data()
    {
        QTest::addColumn<Native>("native");
        QTest::addColumn<QList<bool>>("layouts");
        QTest::newRow("no native picture-in-picture") << Native::Refuses << QList<bool> { true, false };
        QTest::newRow("entered") << Native::Enters << QList<bool> { true };
        QTest::newRow("a failing channel") << Native::Throws << QList<bool> { true, false };
    }
    void theLayoutFollowsThePlatformsAnswer()
    {
        QFETCH(Native, native);
        QFETCH(QList<bool>, layouts);
        EntryFixture fixture(native);
        if (native == Native::Throws)
            QTest::ignoreMessage(QtWarningMsg, "picture-in-picture failed: channel gone");

        QVERIFY(fixture.entry.start());
        QVERIFY(fixture.entry.entering());
        QVERIFY(!fixture.entry.start()); // one entry at a time
        QTRY_VERIFY(!fixture.entry.entering());
        QCOMPARE(fixture.nativeCalls, 1);
        QCOMPARE(fixture.layouts, layouts);
        QVERIFY(!fixture.entry.waiting());

        // Back in the foreground: the full layout, and a new entry may start.
        fixture.entry.leave();
        QVERIFY(!fixture.entry.active());
        QVERIFY(fixture.entry.start());
    }

    /// A screen that closes or loses its picture stops the entry before anything is shown or asked.
    void anEntryThatIsNoLongerAllowedEndsQuietly()
    {
        EntryFixture refused(Native::Enters);
        refused.allowed = false;
        QVERIFY(!refused.entry.start());
        QVERIFY(!refused.entry.entering());

        EntryFixture lost(Native::Enters);
        QVERIFY(lost.entry.start());
        lost.allowed = false;
        QTRY_VERIFY(!lost.entry.entering());
        QVERIFY(!lost.entry.waiting());
        QCOMPARE(lost.nativeCalls, 0);
        QVERIFY(lost.layouts.isEmpty());

        EntryFixture stopped(Native::Enters);
        QVERIFY(stopped.entry.start());
        stopped.entry.stop();
        QVERIFY(!stopped.entry.entering());
        QVERIFY(!stopped.entry.waiting()); // no wait left that could go on
        QCOMPARE(stopped.nativeCalls, 0);
        QVERIFY(stopped.layouts.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestPictureInPictureEntry)
#include "tst_picture_in_picture_entry.moc"
