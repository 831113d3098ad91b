// Qt 6.4's Quick Layouts keep a repeater's delegates in their layout engine after the repeater has freed them on a
// model change; the next rearrange reads freed memory and the app ends with a segmentation fault (seen when a link
// saved a camera while the home's list was a repeater in a ColumnLayout). Our views therefore put repeaters inside a
// positioner (Column, Row, Grid, Flow), never directly inside a layout. This test holds every view to that.
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

namespace {

/// Blanks string literals and comments so braces inside them do not count.
// (Plain literals, not raw strings: moc misreads a raw string that holds quotes and then misses Q_OBJECT.)
QString withoutStringsAndComments(const QString &source)
{
    static const QRegularExpression noise(
        QString::fromLatin1("\"(?:[^\"\\\\\\n]|\\\\.)*\"|'(?:[^'\\\\\\n]|\\\\.)*'|`(?:[^`\\\\]|\\\\.)*`|//[^\\n]*|/\\*.*?\\*/"),
        QRegularExpression::DotMatchesEverythingOption);
    QString out = source;
    for (auto it = noise.globalMatch(source); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        for (qsizetype i = match.capturedStart(); i < match.capturedEnd(); ++i)
            if (out[i] != QLatin1Char('\n'))
                out[i] = QLatin1Char(' ');
    }
    return out;
}

/// Whether the repeater whose body starts at `from` has a whole number for its model: it makes its items once and
/// never frees them.
bool countsFixedItems(const QString &source, qsizetype from)
{
    static const QRegularExpression fixedModel(QStringLiteral("^\\s*model\\s*:\\s*\\d+\\s*;?\\s*$"),
        QRegularExpression::MultilineOption);
    const qsizetype nested = source.indexOf(QLatin1Char('{'), from);
    const qsizetype end = source.indexOf(QLatin1Char('}'), from);
    const qsizetype bodyEnd = nested < 0 ? end : (end < 0 ? nested : qMin(nested, end));
    return fixedModel.match(source.mid(from, bodyEnd < 0 ? -1 : bodyEnd - from)).hasMatch();
}

/// The lines (1-based) of repeaters whose enclosing object is a ColumnLayout, RowLayout or GridLayout, unless they
/// repeat a fixed number of items.
QList<int> repeatersDirectlyInLayouts(const QString &qml)
{
    static const QRegularExpression objectStart(QString::fromLatin1("([A-Z][\\w]*(?:\\.[A-Z]\\w*)*)\\s*$"));
    static const QStringList layouts { QStringLiteral("ColumnLayout"), QStringLiteral("RowLayout"),
        QStringLiteral("GridLayout") };
    const QString source = withoutStringsAndComments(qml);
    QStringList open; // the type of each open brace; "" for a script block
    QList<int> found;
    int line = 1;
    qsizetype statementStart = 0;
    for (qsizetype i = 0; i < source.size(); ++i) {
        const QChar c = source.at(i);
        if (c == QLatin1Char('\n'))
            ++line;
        if (c == QLatin1Char('{')) {
            // An object is "Type {" at the start of a statement or after "name:"; anything else opens a script block.
            const QString before = source.mid(statementStart, i - statementStart);
            const QRegularExpressionMatch type = objectStart.match(before);
            const QString lead = type.hasMatch() ? before.left(type.capturedStart()).trimmed() : QString();
            const bool isObject = type.hasMatch()
                && (lead.isEmpty() || lead.endsWith(QLatin1Char(':')) || lead.startsWith(QLatin1String("component ")));
            const QString name = isObject ? type.captured(1) : QString();
            if (name == QLatin1String("Repeater") && !open.isEmpty() && layouts.contains(open.last())
                && !countsFixedItems(source, i + 1))
                found.append(line);
            open.append(name);
            statementStart = i + 1;
        } else if (c == QLatin1Char('}')) {
            if (!open.isEmpty())
                open.removeLast();
            statementStart = i + 1;
        } else if (c == QLatin1Char(';') || c == QLatin1Char('\n')) {
            statementStart = i + 1;
        }
    }
    return found;
}

} // namespace

class TestQmlLayoutRules : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void findsRepeatersDirectlyInLayouts_data()
    {
        QTest::addColumn<QString>("qml");
        QTest::addColumn<QList<int>>("lines");
        QTest::newRow("in a column layout") << QStringLiteral("ColumnLayout {\n  Repeater { model: rows }\n}")
                                            << QList<int> { 2 };
        QTest::newRow("as a delegate's layout")
            << QStringLiteral("ListView {\n  delegate: RowLayout {\n    Repeater {\n    }\n  }\n}") << QList<int> { 3 };
        QTest::newRow("in a grid layout, after a handler")
            << QStringLiteral("GridLayout {\n  onWidthChanged: { if (x) { y() } }\n  Repeater {}\n}") << QList<int> { 3 };
        QTest::newRow("a fixed number of items")
            << QStringLiteral("RowLayout {\n  Repeater {\n    model: 4\n    Item {}\n  }\n}") << QList<int> {};
        QTest::newRow("a model that can change")
            << QStringLiteral("RowLayout {\n  Repeater {\n    model: root.count\n    Item {}\n  }\n}") << QList<int> { 2 };
        QTest::newRow("in a positioner inside a layout")
            << QStringLiteral("ColumnLayout {\n  Column {\n    Repeater {}\n  }\n}") << QList<int> {};
        QTest::newRow("braces in texts and comments")
            << QStringLiteral("ColumnLayout {\n  Label { text: \"}\" } // }\n  Column { Repeater {} }\n}") << QList<int> {};
        QTest::newRow("a layout made in a function")
            << QStringLiteral("Item {\n  function f() { return ColumnLayout }\n  Repeater {}\n}") << QList<int> {};
    }
    void findsRepeatersDirectlyInLayouts()
    {
        QFETCH(QString, qml);
        QFETCH(QList<int>, lines);
        QCOMPARE(repeatersDirectlyInLayouts(qml), lines);
    }

    void noViewPutsARepeaterDirectlyInALayout()
    {
        QStringList offenders;
        QDirIterator files(QStringLiteral(VELMORA_SOURCE_DIR), { QStringLiteral("*.qml") }, QDir::Files,
            QDirIterator::Subdirectories);
        int checked = 0;
        while (files.hasNext()) {
            QFile file(files.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            ++checked;
            for (int line : repeatersDirectlyInLayouts(QString::fromUtf8(file.readAll())))
                offenders.append(QStringLiteral("%1:%2").arg(file.fileName()).arg(line));
        }
        QVERIFY(checked > 50);
        QVERIFY2(offenders.isEmpty(), qPrintable(offenders.join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(TestQmlLayoutRules)
#include "tst_qml_layout_rules.moc"
