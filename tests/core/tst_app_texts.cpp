#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QtTest>

#include "core/app_texts.h"

class TestAppTexts : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void languageChangesNotifyOnce()
    {
        AppTexts texts;
        QSignalSpy changed(&texts, &AppTexts::languageChanged);
        QCOMPARE(texts.language(), QStringLiteral("en"));
        QCOMPARE(texts.t("settings"), QStringLiteral("Settings"));

        texts.setLanguage(QStringLiteral("de-AT"));
        QCOMPARE(texts.language(), QStringLiteral("de"));
        QCOMPARE(changed.count(), 1);
        QVERIFY(texts.t("settings") != QStringLiteral("Settings"));

        texts.setLanguage(QStringLiteral("de")); // same language, other locale name: nothing to re-evaluate
        QCOMPARE(changed.count(), 1);

        texts.setLanguage(QStringLiteral("no")); // a code Qt would rewrite stays as chosen
        QCOMPARE(texts.language(), QStringLiteral("no"));
        QCOMPARE(changed.count(), 2);
        QCOMPARE(texts.t("settings"), QStringLiteral("Settings"));
    }

    void qmlBindingFollowsTheLanguage()
    {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQml
            QtObject {
                required property QtObject texts
                property string label: texts.t("settings", texts.language)
                property string unknown: texts.t("noSuchKey", texts.language)
            }
        )",
            QUrl());
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));

        AppTexts texts;
        std::unique_ptr<QObject> view(
            component.createWithInitialProperties({ { QStringLiteral("texts"), QVariant::fromValue(&texts) } }));
        QVERIFY2(view, qPrintable(component.errorString()));
        QCOMPARE(view->property("label").toString(), QStringLiteral("Settings"));

        texts.setLanguage(QStringLiteral("nl"));
        QCOMPARE(view->property("label").toString(), texts.t("settings"));
        QVERIFY(view->property("label").toString() != QStringLiteral("Settings"));
        QCOMPARE(view->property("unknown").toString(), QStringLiteral("noSuchKey"));
    }
};

QTEST_GUILESS_MAIN(TestAppTexts)
#include "tst_app_texts.moc"
