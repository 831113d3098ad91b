// The FAQ's questions and search: the fixed order, the filter over category, question and answer, the clear
// button's rule and the change of language.
#include <QtTest>

#include "core/app_texts.h"
#include "features/faq/faq_screen_state.h"

namespace {

/// The numbers (from 1) of the questions the search lets through.
QList<int> shownItems(const FaqScreenState &faq)
{
    QList<int> numbers;
    const QVariantList shown = faq.shown();
    for (int n = 0; n < shown.size(); ++n) {
        if (shown[n].toBool())
            numbers << n + 1;
    }
    return numbers;
}

} // namespace

class TestFaqScreenState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { _texts.setLanguage(QStringLiteral("en")); }

    void fourteenQuestionsInTheirOrder()
    {
        FaqScreenState faq;
        faq.setTexts(&_texts);
        const QVariantList items = faq.items();
        QCOMPARE(items.size(), 14);
        QCOMPARE(items.first().toMap().value(QStringLiteral("question")).toString(),
            QStringLiteral("How do I start a camera stream?"));
        QCOMPARE(items.first().toMap().value(QStringLiteral("category")).toString(), QStringLiteral("Getting started"));
        QCOMPARE(items[1].toMap().value(QStringLiteral("question")).toString(),
            QStringLiteral("How do I view a camera stream?"));
        QStringList categories;
        for (const QVariant &item : items)
            categories << item.toMap().value(QStringLiteral("category")).toString();
        // Not grouped: privacy comes back after the monitoring and account questions.
        QCOMPARE(categories.mid(7), (QStringList { "Privacy and safety", "Monitoring", "Monitoring", "Monitoring",
                                        "Account and children", "Privacy and safety", "Devices" }));
    }

    void search_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("shown");
        QTest::addColumn<bool>("clear");
        QTest::addColumn<bool>("noResults");
        const QList<int> all { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14 };
        QTest::newRow("nothing typed") << "" << all << false << false;
        QTest::newRow("blanks only") << "   " << all << true << false;
        // The category's five questions; no other question or answer names connections.
        QTest::newRow("capitals and blanks") << "  CONNECTIONS " << QList<int> { 3, 4, 5, 6, 7 } << true << false;
        // A word of other categories' texts too: the hotspot questions, and the first one's answer.
        QTest::newRow("the category's word in another item") << "hotspot" << QList<int> { 2, 5, 6 } << true << false;
        // From the end of the category over the blank into the question.
        QTest::newRow("across category and question") << "started how do i view" << QList<int> { 2 } << true << false;
        QTest::newRow("across question and answer") << "stream? use view" << QList<int> { 2 } << true << false;
        QTest::newRow("nothing matches") << "zzzz" << QList<int> {} << true << true;
    }
    void search()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, shown);
        QFETCH(bool, clear);
        QFETCH(bool, noResults);
        FaqScreenState faq;
        faq.setTexts(&_texts);
        faq.setSearchText(text);
        QCOMPARE(shownItems(faq), shown);
        QCOMPARE(faq.showsClear(), clear);
        QCOMPARE(faq.noResults(), noResults);
        faq.clear();
        QCOMPARE(shownItems(faq).size(), 14);
        QVERIFY(!faq.showsClear());
    }

    // The texts and the search follow the interface language while the page is open.
    void aChangeOfLanguage()
    {
        FaqScreenState faq;
        faq.setTexts(&_texts);
        faq.setSearchText(QStringLiteral("verbindungen"));
        QCOMPARE(shownItems(faq), QList<int> {});
        QSignalSpy items(&faq, &FaqScreenState::itemsChanged);
        _texts.setLanguage(QStringLiteral("de"));
        QCOMPARE(items.count(), 1);
        QCOMPARE(faq.items().first().toMap().value(QStringLiteral("question")).toString(),
            AppLocalizations(QStringLiteral("de")).t(QStringLiteral("faqStartCameraQ")));
        QCOMPARE(shownItems(faq), (QList<int> { 3, 4, 5, 6, 7 }));
        faq.setSearchText(QStringLiteral("connections"));
        QCOMPARE(shownItems(faq), QList<int> {});
    }

    void widerMarginsFromSevenHundredTwenty()
    {
        QVERIFY(FaqScreenState::sideMargin(719) < FaqScreenState::sideMargin(720));
        QCOMPARE(FaqScreenState::sideMargin(720), FaqScreenState::sideMargin(1600));
    }

private:
    AppTexts _texts;
};

QTEST_GUILESS_MAIN(TestFaqScreenState)
#include "tst_faq_screen_state.moc"
