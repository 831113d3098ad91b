/*
 * Scans the source tree for literal keys passed to t() and fails if one has no English text.
 * keysUsedIn() does the extraction with one regular expression, and its own table of samples pins
 * down what counts as a lookup. The tree walk then feeds it each source file outside the text
 * tables and gathers the unknown keys into one report. A change to the expression therefore alters
 * what the walk can notice, so new call forms need a sample row too.
 */
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

#include "core/app_localizations.h"
#include "support/test_paths.h"

namespace {

// The lookbehind wants no word character before the t, so texts.t( matches and at( does not.
// Matching stops at the literal's closing quote, which lets a second argument, a _s suffix or a "+
// type" follow. A literal containing a backslash is not matched.
constexpr char kLookupCall[] = "(?<!\\w)t\\(\\s*(?:QStringLiteral\\(\\s*|QLatin1String(?:"
                               "View)?\\(\\s*|QString::fromLatin1\\(\\s*|QString::fromUtf8\\(\\s*)?u?\"([^\"\\\\]*)\"";

// Literal keys passed to t(): t("key"), t(QStringLiteral("key")), t(u"key"_s), t(QString::fromLatin1("key")),
// from C++ and from QML alike. Keys formed at run time are checked by the table tests instead.
QStringList keysUsedIn(const QString &source)
{
    static const QRegularExpression call(QString::fromLatin1(kLookupCall));
    QStringList keys;
    // Group 1 is the only capturing group. Keys come in source order, and repeats are kept.
    for (auto it = call.globalMatch(source); it.hasNext();)
        keys.append(it.next().captured(1));
    return keys;
}

} // namespace

class TestTextKeysUsed : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void findsLiteralKeys_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("qml") << QString("text: texts.t(\"settings\", texts.language)") << QStringList { "settings" };
        QTest::newRow("qml plain") << QString("title: t(\"faqTitle\")") << QStringList { "faqTitle" };
        QTest::newRow("c++ literal") << QString("label = _texts.t(QStringLiteral(\"apply\"));")
                                     << QStringList { "apply" };
        QTest::newRow("c++ pointer") << QString("texts->t(u\"copied\"_s)") << QStringList { "copied" };
        QTest::newRow("chained") << QString("text: root.state.texts.t(\"ok\", root.state.texts.language)")
                                 << QStringList{"ok"};
        QTest::newRow("two calls") << QString("t(\"ok\") + t( \"cancel\" )") << QStringList { "ok", "cancel" };
        // All three names end in t, so this row fails if the lookbehind is lost.
        QTest::newRow("not a lookup") << QString("print(\"x\"); format(\"y\"); at(\"z\")") << QStringList {};
        QTest::newRow("computed key") << QString("t(QStringLiteral(\"tracker\") + type)") << QStringList { "tracker" };
    }

    void findsLiteralKeys()
    {
        QFETCH(QString, source);
        QFETCH(QStringList, keys);
        QCOMPARE(keysUsedIn(source), keys);
    }

    void everyKeyUsedInTheSourcesHasAnEnglishText()
    {
        const QString root = sourcePath(QStringLiteral("src"));
        const QString tables = QDir(root).filePath(QStringLiteral("core/texts"));
        const AppLocalizations::TextMap english = AppLocalizations::completeTexts().value(QStringLiteral("en"));
        // Prefixes of keys completed at run time.
        const QStringList computedPrefixes { "startupFeature", "region", "feedingType", "tracker" };
        QStringList missing;
        int files = 0;
        QDirIterator it(root, { "*.cpp", "*.h", "*.qml", "*.js" }, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.startsWith(tables))
                continue;
            QFile file(path);
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
            ++files;
            for (const QString &key : keysUsedIn(QString::fromUtf8(file.readAll()))) {
                if (english.contains(key) || computedPrefixes.contains(key))
                    continue;
                missing.append(QDir(root).relativeFilePath(path) + ": " + key);
            }
        }
        // With no files read, the list of missing keys would be empty and the test would pass
        // without checking anything.
        QVERIFY(files > 0);
        QVERIFY2(missing.isEmpty(), qPrintable("keys without an English text:\n" + missing.join('\n')));
    }
};

QTEST_GUILESS_MAIN(TestTextKeysUsed)
#include "tst_text_keys_used.moc"
