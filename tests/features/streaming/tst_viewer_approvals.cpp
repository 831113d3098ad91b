/*
 * Checks when a device has to be asked about and how an open question ends. The first test tries
 * mustAsk() with combinations of the approval setting, trust and earlier admission. The second
 * opens three questions and ends them by answer, by withdrawal and by abandoning, while their
 * callbacks write to one shared list, so a missing, extra or doubled callback shows up there.
 */
#include <QtTest>

#include "features/streaming/viewers/viewer_approvals.h"

class TestViewerApprovals : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void whoIsAsked_data()
    {
        QTest::addColumn<bool>("required");
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<bool>("admittedBefore");
        QTest::addColumn<bool>("ask");
        QTest::newRow("a new device") << true << false << false << true;
        QTest::newRow("approval off") << false << false << false << false;
        QTest::newRow("a trusted device") << true << true << false << false;
        QTest::newRow("admitted earlier in this session") << true << false << true << false;
    }

    void whoIsAsked()
    {
        QFETCH(bool, required);
        QFETCH(bool, trusted);
        QFETCH(bool, admittedBefore);
        QFETCH(bool, ask);
        ViewerApprovals approvals;
        // Another device is admitted in every row, so "a new device" also proves that admission is
        // remembered per device id.
        approvals.admitted(QStringLiteral("other-device"));
        if (admittedBefore)
            approvals.admitted(QStringLiteral("device"));
        QCOMPARE(approvals.mustAsk(QStringLiteral("device"), required, trusted), ask);
    }

    void aQuestionEndsOnceWhateverEndsIt()
    {
        ViewerApprovals approvals;
        QList<QString> answers; // "allow", "deny" or "none", with the client id
        auto answerOf = [&answers](const QString &clientId) {
            // The client id is copied because this callback runs after the outer call, and its
            // reference parameter, are gone.
            return [&answers, clientId](std::optional<ViewerApprovalRequest::Answer> answer) {
                answers.append(clientId + QLatin1Char(':')
                    + (!answer              ? QStringLiteral("none")
                            : answer->allow ? QStringLiteral("allow")
                                            : QStringLiteral("deny")));
            };
        };
        // A QPointer turns null when its request is destroyed. The request has to outlive its
        // first answer, since deny() is still called on it below.
        QPointer<ViewerApprovalRequest> allowed
            = approvals.ask(QStringLiteral("a"), QStringLiteral("A"), answerOf("a"));
        QPointer<ViewerApprovalRequest> left = approvals.ask(QStringLiteral("b"), QStringLiteral("B"), answerOf("b"));
        QPointer<ViewerApprovalRequest> open = approvals.ask(QStringLiteral("c"), QStringLiteral("C"), answerOf("c"));
        QCOMPARE(approvals.pending().size(), 3);

        allowed->approve(false);
        allowed->deny(); // a second answer is ignored
        approvals.withdraw(QStringLiteral("b")); // no answer follows a withdrawal
        // An answered question leaves the pending list at once, even while its object still
        // exists.
        QCOMPARE(approvals.pending(), QList<ViewerApprovalRequest *>({ open.data() }));
        approvals.abandonAll(); // the screen closes: the open one counts as denied, with no answer
        QVERIFY(approvals.pending().isEmpty());
        // The ignored deny() adds no second entry for a, and b has none at all.
        QCOMPARE(answers, QList<QString>({ "a:allow", "c:none" }));
        // Answered questions go once the event loop has run.
        QTRY_VERIFY(!allowed && !left && !open);
    }
};

QTEST_GUILESS_MAIN(TestViewerApprovals)
#include "tst_viewer_approvals.moc"
