/*
 * Replays short scripts of viewer events against a TalkBackChoice and checks which viewer ends up
 * heard. Each data row is a list of step strings that apply() turns into calls on a fresh choice;
 * choose() must then return the expected id and heard() must repeat it. The last test calls the
 * object directly, because it has to look at heard() between forget() and the next choose().
 */
#include <QtTest>

#include "features/streaming/viewers/talk_back_choice.h"

namespace {

/// One step of what viewers do: "+a" a's audio arrives, "a" a talks, "-a" a stops talking, "x a" a leaves.
void apply(TalkBackChoice &choice, const QString &step)
{
    // The prefixes are tested before the bare id, so a viewer id in a step must not itself start
    // with "+", "-" or "x ".
    if (step.startsWith(QLatin1Char('+')))
        choice.audioArrived(step.mid(1));
    else if (step.startsWith(QLatin1Char('-')))
        choice.setTalking(step.mid(1), false);
    else if (step.startsWith(QLatin1String("x ")))
        choice.forget(step.mid(2));
    else
        choice.setTalking(step, true);
}

} // namespace

class TestTalkBackChoice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theFirstArrivedTalkerIsHeard_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("heard"); // empty: nobody
        QTest::newRow("audio without talking") << QStringList { "+a" } << "";
        QTest::newRow("talking before its audio") << QStringList { "a" } << "";
        QTest::newRow("talking, then its audio") << QStringList { "a", "+a" } << "a";
        QTest::newRow("two talk: the first to arrive") << QStringList { "+b", "+a", "a", "b" } << "b";
        QTest::newRow("the heard one stops") << QStringList { "+a", "+b", "a", "b", "-a" } << "b";
        QTest::newRow("the heard one leaves") << QStringList { "+a", "+b", "a", "b", "x a" } << "b";
        // Forgetting a leaves only b in the arrival order, and the second "+a" queues a behind it,
        // so b wins although a talks first.
        QTest::newRow("a viewer back after leaving arrives last")
            << QStringList { "+a", "+b", "x a", "+a", "a", "b" } << "b";
        QTest::newRow("its audio twice keeps its place") << QStringList { "+a", "+b", "+a", "a", "b" } << "a";
        QTest::newRow("everyone stops") << QStringList { "+a", "a", "-a" } << "";
    }

    void theFirstArrivedTalkerIsHeard()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, heard);
        TalkBackChoice choice;
        for (const QString &step : steps)
            apply(choice, step);
        // Nobody heard must be nullopt; an optional holding an empty string would fail the
        // comparison.
        const std::optional<QString> expected = heard.isEmpty() ? std::nullopt : std::optional(heard);
        QCOMPARE(choice.choose(), expected);
        QCOMPARE(choice.heard(), expected);
    }

    void aLeaverStaysHeardUntilChosenAgain()
    {
        // The screen closes the leaver's peer first and chooses afterwards: until then the choice stands.
        TalkBackChoice choice;
        choice.audioArrived(QStringLiteral("a"));
        choice.setTalking(QStringLiteral("a"), true);
        QCOMPARE(choice.choose(), std::optional<QString>(QStringLiteral("a")));
        choice.forget(QStringLiteral("a"));
        QCOMPARE(choice.heard(), std::optional<QString>(QStringLiteral("a")));
        // The arrival list drops the leaver at once, while heard() waits for the next choose().
        QVERIFY(choice.streams().isEmpty());
        QCOMPARE(choice.choose(), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestTalkBackChoice)
#include "tst_talk_back_choice.moc"
