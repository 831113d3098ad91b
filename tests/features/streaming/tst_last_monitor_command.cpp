/*
 * Checks that the name kept as the last monitor command follows the order of receipt, not the
 * order of finishing. Each command takes a number on arrival and hands it back with its name when
 * it finishes; a finish with an earlier number must not replace a later one.
 */
#include <QtTest>

#include "features/streaming/commands/last_monitor_command.h"

class TestLastMonitorCommand : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theLastReceivedOfTheFinishedStays_data()
    {
        QTest::addColumn<QStringList>("received");
        QTest::addColumn<QList<int>>("finishOrder"); // indexes into `received`, in the order they finish
        QTest::addColumn<QString>("last");
        QTest::newRow("none finished") << QStringList { "light" } << QList<int> {} << "";
        QTest::newRow("in order") << QStringList { "lullaby", "light" } << QList<int> { 0, 1 } << "light";
        QTest::newRow("a sound that loaded late")
            << QStringList { "lullaby", "light" } << QList<int> { 1, 0 } << "light";
        QTest::newRow("only the earlier one finished")
            << QStringList { "lullaby", "light" } << QList<int> { 0 } << "lullaby";
        // Index 2 finishes first; the lullaby (1) and the first light (0) came before it and
        // change nothing.
        QTest::newRow("the same command twice")
            << QStringList { "light", "lullaby", "light" } << QList<int> { 2, 1, 0 } << "light";
    }

    void theLastReceivedOfTheFinishedStays()
    {
        QFETCH(QStringList, received);
        QFETCH(QList<int>, finishOrder);
        QFETCH(QString, last);
        LastMonitorCommand command;
        QList<quint64> orders;
        // All numbers are taken before the first finish, so the commands overlap.
        for (qsizetype i = 0; i < received.size(); ++i)
            orders.append(command.received());
        for (int index : finishOrder)
            command.finished(orders.at(index), received.at(index));
        QCOMPARE(command.name(), last);
    }
};

QTEST_GUILESS_MAIN(TestLastMonitorCommand)
#include "tst_last_monitor_command.moc"
