#include <QRegularExpression>
#include <QSet>
#include <QtTest>

#include "models/uuid.h"

class TestUuid : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void versionFourTextForm()
    {
        const QRegularExpression v4(
            QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
        QSet<QString> seen;
        for (int i = 0; i < 200; ++i) {
            const QString id = newUuidV4();
            QVERIFY2(v4.match(id).hasMatch(), qPrintable(id));
            seen.insert(id);
        }
        QCOMPARE(seen.size(), 200);
        QVERIFY(isUuidText(newUuidV4()));
        QVERIFY(!isUuidText(QStringLiteral("not-a-uuid")));
    }
};

QTEST_GUILESS_MAIN(TestUuid)
#include "tst_uuid.moc"
