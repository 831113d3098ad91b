/*
 * Checks how interface texts are looked up by key and language, and when a change of language is
 * announced. A locale name is reduced to a language, from which both the texts and the writing
 * direction follow, and values are put into a text through placeholders. Each test has its own
 * AppTexts, so no chosen language carries over to the next. The last test goes through a real QML
 * engine, where a label must follow the language without being asked.
 */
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

        // The region is dropped, so de-AT gives de, with one signal. The plain de that follows is
        // then no change.
        texts.setLanguage(QStringLiteral("de-AT"));
        QCOMPARE(texts.language(), QStringLiteral("de"));
        QCOMPARE(changed.count(), 1);
        QVERIFY(texts.t("settings") != QStringLiteral("Settings"));

        texts.setLanguage(QStringLiteral("de")); // same language, other locale name: nothing to re-evaluate
        QCOMPARE(changed.count(), 1);

        texts.setLanguage(QStringLiteral("no")); // a code Qt would rewrite stays as chosen
        QCOMPARE(texts.language(), QStringLiteral("no"));
        QCOMPARE(changed.count(), 2);
        // The chosen code is kept and announced, but the text shown for it is the English one.
        QCOMPARE(texts.t("settings"), QStringLiteral("Settings"));
    }

    void rightToLeftFollowsTheLanguage_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("rightToLeft");
        QTest::newRow("Arabic") << "ar" << true;
        QTest::newRow("Persian") << "fa-IR" << true;
        QTest::newRow("Hebrew by its withdrawn code") << "iw" << true;
        QTest::newRow("Urdu") << "ur" << true;
        QTest::newRow("German") << "de" << false;
        QTest::newRow("Japanese") << "ja" << false;
        // Yiddish is written from right to left, yet the answer is false: the direction follows
        // the language whose texts are shown, not the locale that was asked for.
        QTest::newRow("unsupported falls to English") << "yi" << false;
    }
    void rightToLeftFollowsTheLanguage()
    {
        QFETCH(QString, locale);
        QFETCH(bool, rightToLeft);
        AppTexts texts;
        texts.setLanguage(locale);
        QCOMPARE(texts.rightToLeft(), rightToLeft);
        // Read by name as QML does; the property must agree with the C++ getter.
        QCOMPARE(texts.property("rightToLeft").toBool(), rightToLeft);
    }

    // A value joins a text through a placeholder; in a right-to-left language it is a bidi isolate, so "100%" keeps
    // its order beside an Arabic label instead of the per-cent sign moving to the other end.
    void valuesFillPlaceholders()
    {
        AppTexts texts;
        QCOMPARE(texts.labelled(QStringLiteral("battery"), QStringLiteral("100%"), QStringLiteral("en")),
                 texts.t(QStringLiteral("battery"), QStringLiteral("en")) + QStringLiteral(": 100%"));
        // U+2068 opens an isolate whose direction comes from its first strong character, and
        // U+2069 closes it.
        const QString isolated = QChar(0x2068) + QStringLiteral("100%") + QChar(0x2069);
        QCOMPARE(texts.labelled(QStringLiteral("battery"), QStringLiteral("100%"), QStringLiteral("ar")),
                 texts.t(QStringLiteral("battery"), QStringLiteral("ar")) + QStringLiteral(": ") + isolated);
        // Numbers and strings both fill a placeholder, and one without a value stays as it is
        // written. German runs from left to right, so no isolates are added.
        QCOMPARE(AppTexts::fill(QStringLiteral("{count} of {total}, {unknown}"),
                                { { QStringLiteral("count"), 2 }, { QStringLiteral("total"), QStringLiteral("5") } },
                                QStringLiteral("de")),
                 QStringLiteral("2 of 5, {unknown}"));
    }

    void qmlBindingFollowsTheLanguage()
    {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        // A call such as t() gives a binding nothing to watch. Passing texts.language makes the
        // binding read a property with a change signal, and that is what has it evaluated again.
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
        // A required property must be set at creation. The created object belongs to the caller,
        // and it is declared after texts and the engine so that it is destroyed before them.
        std::unique_ptr<QObject> view(
            component.createWithInitialProperties({ { QStringLiteral("texts"), QVariant::fromValue(&texts) } }));
        QVERIFY2(view, qPrintable(component.errorString()));
        QCOMPARE(view->property("label").toString(), QStringLiteral("Settings"));

        texts.setLanguage(QStringLiteral("nl"));
        QCOMPARE(view->property("label").toString(), texts.t("settings"));
        QVERIFY(view->property("label").toString() != QStringLiteral("Settings"));
        // An unknown key comes back as itself, in any case after a change of language.
        QCOMPARE(view->property("unknown").toString(), QStringLiteral("noSuchKey"));
    }
};

QTEST_GUILESS_MAIN(TestAppTexts)
#include "tst_app_texts.moc"
