/*
 * Checks displayName against a table of names, each with the exact text to be shown. Control
 * characters and line breaks count as spaces, directional marks vanish without a trace, and a
 * right-to-left name is wrapped in a pair of isolate characters.
 */
#include <QtTest>

#include "core/display_name.h"

namespace {

// Takes one UTF-16 unit, so it cannot make a character beyond the basic plane.
QString u(char16_t c)
{
    return QString(QChar(c));
}

const QString kFirstStrongIsolate = u(0x2068);
const QString kPopIsolate = u(0x2069);

} // namespace

/// Names from outside as they are shown: one line, no directional tricks, right-to-left ones isolated.
class TestDisplayName : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void shownAs_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a plain name") << "Nursery" << "Nursery";
        QTest::newRow("empty") << "" << "";
        // Breaks and tabs become spaces, a run of them becomes one, and those at the end are
        // dropped.
        QTest::newRow("line breaks and tabs") << "Nursery\r\nCamera\t2\n\n" << "Nursery Camera 2";
        QTest::newRow("runs of spaces and the ends") << "  Baby   room " << "Baby room";
        // QStringLiteral keeps the full length, so the U+0000 does not end the name early.
        QTest::newRow("other controls") << QStringLiteral("a\u0000b\u0007c\u001Bd\u007Fe\u0085f") << "a b c d e f";
        QTest::newRow("line and paragraph separators") << QStringLiteral("up\u2028down\u2029end") << "up down end";
        QTest::newRow("a right-to-left override") << QStringLiteral("\u202Egnp.exe") << "gnp.exe";
        QTest::newRow("embeddings, overrides and their pop")
            << QStringLiteral("a\u202Ab\u202Bc\u202Cd\u202De") << "abcde";
        QTest::newRow("isolates of the name's own") << QStringLiteral("\u2066x\u2067y\u2068z\u2069") << "xyz";
        QTest::newRow("markup stays text") << "<b>Bold</b><img src=\"x\">" << "<b>Bold</b><img src=\"x\">";
        QTest::newRow("a Hebrew name is isolated") << QStringLiteral("\u05D7\u05D3\u05E8 1")
                                                   << kFirstStrongIsolate + QStringLiteral("\u05D7\u05D3\u05E8 1") + kPopIsolate;
        // The override and the line break go first; the isolate pair then encloses only the
        // letters.
        QTest::newRow("an Arabic name with an override is isolated without it")
            << QStringLiteral("\u202D\u063A\u0631\u0641\u0629\n") << kFirstStrongIsolate + QStringLiteral("\u063A\u0631\u0641\u0629") + kPopIsolate;
        // This character takes two UTF-16 units, which must stay together.
        QTest::newRow("letters beyond the basic plane") << QStringLiteral("Baby \U0001F476") << QStringLiteral("Baby \U0001F476");
    }
    void shownAs()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        QCOMPARE(displayName(name), shown);
    }
};

QTEST_GUILESS_MAIN(TestDisplayName)
#include "tst_display_name.moc"
