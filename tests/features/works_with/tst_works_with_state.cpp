// The works-with tab without its view: the cards, the grid's columns for the width it gets, the site every card
// opens and the text that sharing leaves on the clipboard.
#include <QClipboard>
#include <QGuiApplication>
#include <QtTest>

#include "core/app_texts.h"
#include "features/works_with/works_with_state.h"
#include "support/recorded_urls.h"

// Each slot builds its own WorksWithState, so no case depends on another having run first.
class TestWorksWithState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sixPlatformsInOrder()
    {
        // Name, order and the comingSoon flag are folded into one text per card, so a single
        // comparison covers all three.
        QStringList cards;
        for (const QVariant &platform : WorksWithState::platforms()) {
            const QVariantMap map = platform.toMap();
            cards << map.value(QStringLiteral("name")).toString()
                    + (map.value(QStringLiteral("comingSoon")).toBool() ? QStringLiteral(" (soon)") : QString());
        }
        QCOMPARE(cards, (QStringList { "Android", "iOS (soon)", "Windows", "Mac (soon)", "Linux", "Web" }));
    }

    void columnsAndStrips_data()
    {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<qreal>("aspect");
        // The pairs 460/461 and 780/781 sit on either side of a change: 460 still gives one column
        // and 780 still gives two, so both limits belong to the narrower layout.
        QTest::newRow("narrow") << qreal(300) << 1 << 4.2;
        QTest::newRow("460") << qreal(460) << 1 << 4.2;
        QTest::newRow("461") << qreal(461) << 2 << 2.6;
        QTest::newRow("780") << qreal(780) << 2 << 2.6;
        QTest::newRow("781") << qreal(781) << 3 << 2.6;
        QTest::newRow("wide") << qreal(1800) << 3 << 2.6;
    }
    void columnsAndStrips()
    {
        QFETCH(qreal, width);
        QFETCH(int, columns);
        QFETCH(qreal, aspect);
        QCOMPARE(WorksWithState::columnsFor(width), columns);
        // The aspect depends on the number of columns, not on the width: one column gives 4.2, two
        // and three both give 2.6.
        QCOMPARE(WorksWithState::cardAspect(columns), aspect);
    }

    // Every card opens the site's home, whether the platform is out or not.
    void theSitesHomeOpens()
    {
        RecordedUrls opened;
        WorksWithState works;
        works.openWebsite();
        QCOMPARE(opened.urls, QList<QUrl> { QUrl(QStringLiteral("https://site.test/")) });
    }

    void shareLeavesTheDownloadsAddressOnTheClipboard()
    {
        AppTexts texts;
        texts.setLanguage(QStringLiteral("de"));
        WorksWithState works;
        works.setTexts(&texts);
        // The spy has to be connected before share() runs, because it records only signals sent
        // after it was made.
        QSignalSpy snack(&works, &WorksWithState::snackRequested);
        works.share();
        const QString shared = QGuiApplication::clipboard()->text();
        // The expected words come from the same AppTexts, set to German, so the check follows the
        // translation and fixes only the single space and the address after it.
        QCOMPARE(shared, texts.t(QStringLiteral("downloadsShareText")) + QStringLiteral(" https://site.test/downloads.html"));
        QCOMPARE(snack.count(), 1);
        QCOMPARE(snack.first().first().toString(), texts.t(QStringLiteral("copied")));
    }
};

// QTEST_MAIN sets up a GUI application, which QGuiApplication::clipboard() needs.
QTEST_MAIN(TestWorksWithState)
#include "tst_works_with_state.moc"
