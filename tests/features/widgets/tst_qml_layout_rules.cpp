// Source rules that every view is held to.
//
// Qt 6.4's Quick Layouts keep a repeater's delegates in their layout engine after the repeater has freed them on a
// model change; the next rearrange reads freed memory and the app ends with a segmentation fault (seen when a link
// saved a camera while the home's list was a repeater in a ColumnLayout). Our views therefore put repeaters inside a
// positioner (Column, Row, Grid, Flow), never directly inside a layout.
//
// Qt draws a text as rich text when it looks like HTML (Text.AutoText, the default of Text, Label and of the labels
// inside Qt's own buttons, delegates, dialogs and tool tips): a camera named "<img src=...>" would make the viewer
// fetch that address and draw what comes back. Many of our texts come from outside (names of cameras, children,
// devices and lullabies, events, errors, statuses, payloads) and are passed through properties, so no source rule
// can tell which label shows which; every label is therefore plain text: each Text and Label says textFormat
// PlainText (another format only on a line marked "our own rich text"), and a Qt control's own label shows only a
// text looked up by a literal key, or the control draws its text with a label of ours.
#include <algorithm>
#include <optional>

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtTest>

#include "support/test_paths.h"

namespace {

/// Blanks comments, and string literals too unless `keepStrings`, so braces inside them do not count (the layout of
/// lines and columns stays).
// (Plain literals, not raw strings: moc misreads a raw string that holds quotes and then misses Q_OBJECT.)
QString blanked(const QString &source, bool keepStrings)
{
    static const QRegularExpression noise(
        QString::fromLatin1("\"(?:[^\"\\\\\\n]|\\\\.)*\"|'(?:[^'\\\\\\n]|\\\\.)*'|`(?:[^`\\\\]|\\\\.)*`|//[^\\n]*|/\\*.*?\\*/"),
        QRegularExpression::DotMatchesEverythingOption);
    QString out = source;
    for (auto it = noise.globalMatch(source); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        if (keepStrings && source.at(match.capturedStart()) != QLatin1Char('/'))
            continue;
        for (qsizetype i = match.capturedStart(); i < match.capturedEnd(); ++i)
            if (out[i] != QLatin1Char('\n'))
                out[i] = QLatin1Char(' ');
    }
    return out;
}

QString withoutStringsAndComments(const QString &source)
{
    return blanked(source, false);
}

QString withoutComments(const QString &source)
{
    return blanked(source, true);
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

/// One object of a QML source: its type, the line (1-based) of its opening brace, the type of the object it is
/// declared in ("" at the top or in a script block) and the range of its body.
struct QmlObject
{
    QString type;
    int line = 0;
    QString enclosingType;
    QString componentName; // "component Name: Type {"
    qsizetype bodyStart = 0;
    qsizetype bodyEnd = 0;
};

/// Every object of a source (strings and comments already blanked), in the order of their opening braces.
QList<QmlObject> objectsIn(const QString &source)
{
    static const QRegularExpression objectStart(QString::fromLatin1("([A-Z][\\w]*(?:\\.[A-Z]\\w*)*)\\s*$"));
    QList<QmlObject> objects;
    QList<qsizetype> open; // the object of each open brace; -1 for a script block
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
            if (isObject) {
                const qsizetype enclosing = open.isEmpty() ? -1 : open.last();
                const QString component = lead.startsWith(QLatin1String("component "))
                    ? lead.mid(10).chopped(1).trimmed()
                    : QString();
                objects.append({ type.captured(1), line, enclosing < 0 ? QString() : objects.at(enclosing).type,
                    component, i + 1, source.size() });
                open.append(objects.size() - 1);
            } else {
                open.append(-1);
            }
            statementStart = i + 1;
        } else if (c == QLatin1Char('}')) {
            if (!open.isEmpty()) {
                if (open.last() >= 0)
                    objects[open.last()].bodyEnd = i;
                open.removeLast();
            }
            statementStart = i + 1;
        } else if (c == QLatin1Char(';') || c == QLatin1Char('\n')) {
            statementStart = i + 1;
        }
    }
    return objects;
}

/// The object's own statements, without the bodies of the objects and blocks inside it, from `text` (the source
/// or its blanked form: both have the same layout).
QString ownStatements(const QString &blanked, const QString &text, const QmlObject &object)
{
    QString own;
    int depth = 0;
    for (qsizetype i = object.bodyStart; i < object.bodyEnd; ++i) {
        const QChar c = blanked.at(i);
        if (c == QLatin1Char('{'))
            ++depth;
        if (depth == 0)
            own.append(text.at(i));
        else if (c == QLatin1Char('\n'))
            own.append(QLatin1Char('\n'));
        if (c == QLatin1Char('}'))
            --depth;
    }
    return own;
}

/// The value given to `property` among an object's own statements (to the end of its line), if it is given.
std::optional<QString> valueOf(const QString &statements, const QString &property)
{
    const QRegularExpression binding(QStringLiteral("^[ \\t]*%1[ \\t]*:[ \\t]*([^\\n;]*)")
                                         .arg(QRegularExpression::escape(property)),
        QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = binding.match(statements);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).trimmed();
}

/// The lines (1-based) of repeaters whose enclosing object is a ColumnLayout, RowLayout or GridLayout, unless they
/// repeat a fixed number of items.
QList<int> repeatersDirectlyInLayouts(const QString &qml)
{
    static const QStringList layouts { QStringLiteral("ColumnLayout"), QStringLiteral("RowLayout"),
        QStringLiteral("GridLayout") };
    const QString source = withoutStringsAndComments(qml);
    QList<int> found;
    for (const QmlObject &object : objectsIn(source)) {
        if (object.type == QLatin1String("Repeater") && layouts.contains(object.enclosingType)
            && !countsFixedItems(source, object.bodyStart))
            found.append(object.line);
    }
    return found;
}

/// Whether a bound text is one of our own: a string literal, or the lookup of a literal key in our text tables,
/// or a choice between two of them.
bool isOwnText(const QString &value)
{
    static const QString one = QString::fromLatin1(
        "(?:\"[^\"\\\\]*\"|(?:[\\w.]+\\.)?(?:tr|t|qsTr)\\(\\s*\"[^\"\\\\]*\"\\s*(?:,\\s*[\\w.]+\\s*)?\\))");
    static const QRegularExpression own(QStringLiteral("^%1\\s*$").arg(one));
    static const QRegularExpression choice(QStringLiteral("^[\\w.!=<>&|() ]+\\?\\s*%1\\s*:\\s*%1\\s*$").arg(one));
    return own.match(value).hasMatch() || choice.match(value).hasMatch();
}

/// A Qt control that draws its text (or title) with a label of its own, which Qt draws as rich text when it looks
/// so, and the item that a view replaces to draw it instead.
struct QtOwnLabel
{
    QString property;
    QString drawnBy;
};

const QHash<QString, QtOwnLabel> &controlsWithOwnLabels()
{
    static const QtOwnLabel text { QStringLiteral("text"), QStringLiteral("contentItem") };
    static const QHash<QString, QtOwnLabel> controls {
        { QStringLiteral("Button"), text },
        { QStringLiteral("ToolButton"), text },
        { QStringLiteral("RoundButton"), text },
        { QStringLiteral("DelayButton"), text },
        { QStringLiteral("TabButton"), text },
        { QStringLiteral("CheckBox"), text },
        { QStringLiteral("RadioButton"), text },
        { QStringLiteral("Switch"), text },
        { QStringLiteral("ItemDelegate"), text },
        { QStringLiteral("CheckDelegate"), text },
        { QStringLiteral("RadioDelegate"), text },
        { QStringLiteral("SwitchDelegate"), text },
        { QStringLiteral("SwipeDelegate"), text },
        { QStringLiteral("MenuItem"), text },
        { QStringLiteral("ToolTip"), text },
        { QStringLiteral("Dialog"), { QStringLiteral("title"), QStringLiteral("header") } },
        { QStringLiteral("GroupBox"), { QStringLiteral("title"), QStringLiteral("label") } },
    };
    return controls;
}

/// Our own types (a view's file name, or an inline component) made from a Qt control with its own label: the
/// control, and whether the type already draws the text with an item of its own.
struct OwnControlType
{
    QString control;
    bool drawsItsText = false;
};
using OwnControlTypes = QHash<QString, OwnControlType>;

OwnControlTypes ownControlTypes(const QList<std::pair<QString, QString>> &views)
{
    struct Definition
    {
        QString base;
        QString statements;
    };
    QHash<QString, Definition> definitions;
    for (const auto &[path, qml] : views) {
        const QString source = withoutStringsAndComments(qml);
        const QList<QmlObject> objects = objectsIn(source);
        for (qsizetype i = 0; i < objects.size(); ++i) {
            const QmlObject &object = objects.at(i);
            const QString name = i == 0 ? QFileInfo(path).baseName() : object.componentName;
            if (!name.isEmpty())
                definitions.insert(name, { object.type, ownStatements(source, source, object) });
        }
    }
    OwnControlTypes types;
    for (auto it = definitions.constBegin(); it != definitions.constEnd(); ++it) {
        OwnControlType type;
        QString at = it.key();
        for (int depth = 0; depth < 10 && definitions.contains(at); ++depth) {
            const Definition &definition = definitions.value(at);
            const auto control = controlsWithOwnLabels().constFind(definition.base);
            if (control != controlsWithOwnLabels().constEnd()) {
                type.control = definition.base;
                type.drawsItsText = type.drawsItsText || valueOf(definition.statements, control->drawnBy).has_value();
                break;
            }
            // A level of ours between the type and the control may already draw the text.
            for (const QtOwnLabel &label : controlsWithOwnLabels())
                type.drawsItsText = type.drawsItsText || valueOf(definition.statements, label.drawnBy).has_value();
            at = definition.base;
        }
        if (!type.control.isEmpty())
            types.insert(it.key(), type);
    }
    return types;
}

/// The lines (1-based) of views that may draw a text as rich text:
/// - a Text or Label that does not say textFormat PlainText (another format needs "our own rich text" on its line);
/// - a Qt control (or a type of ours made from one, `types`) whose own label is given anything but one of our own
///   texts, unless the control, or its type, replaces the item that draws it;
/// - an attached tool tip (Qt's shared one, drawn the same way) given anything but one of our own texts.
QList<int> textsThatMayBeRich(const QString &qml, const OwnControlTypes &types = {})
{
    static const QRegularExpression plainText(QStringLiteral("^(?:Text|Label)\\.PlainText$"));
    static const QRegularExpression richMarker(QStringLiteral("//.*our own rich text"));
    const QString source = withoutStringsAndComments(qml);
    const QString code = withoutComments(qml);
    const QStringList lines = qml.split(QLatin1Char('\n'));
    QList<int> found;
    for (const QmlObject &object : objectsIn(source)) {
        const QString own = ownStatements(source, code, object);
        const auto lineOf = [&](const QString &property) {
            const QRegularExpression binding(QStringLiteral("^[ \\t]*%1[ \\t]*:").arg(QRegularExpression::escape(property)),
                QRegularExpression::MultilineOption);
            return object.line + int(own.left(binding.match(own).capturedStart()).count(QLatin1Char('\n')));
        };
        if (object.type == QLatin1String("Text") || object.type == QLatin1String("Label")) {
            const std::optional<QString> format = valueOf(own, QStringLiteral("textFormat"));
            if (!format || (!plainText.match(*format).hasMatch()
                    && !richMarker.match(lines.value(lineOf(QStringLiteral("textFormat")) - 1)).hasMatch()))
                found.append(object.line);
        }
        const OwnControlType ours = types.value(object.type);
        const QString controlName = controlsWithOwnLabels().contains(object.type) ? object.type : ours.control;
        const auto control = controlsWithOwnLabels().constFind(controlName);
        if (control != controlsWithOwnLabels().constEnd() && !ours.drawsItsText) {
            const std::optional<QString> text = valueOf(own, control->property);
            if (text && !isOwnText(*text) && !valueOf(own, control->drawnBy))
                found.append(lineOf(control->property));
        }
        const std::optional<QString> tip = valueOf(own, QStringLiteral("ToolTip.text"));
        if (tip && !isOwnText(*tip))
            found.append(lineOf(QStringLiteral("ToolTip.text")));
    }
    std::sort(found.begin(), found.end());
    return found;
}

/// Each QML source of the app, with its path.
QList<std::pair<QString, QString>> appViews()
{
    QList<std::pair<QString, QString>> views;
    QDirIterator files(sourcePath(QStringLiteral("src")), { QStringLiteral("*.qml") }, QDir::Files,
        QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly))
            views.append({ file.fileName(), QString::fromUtf8(file.readAll()) });
    }
    return views;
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
        const QList<std::pair<QString, QString>> views = appViews();
        QVERIFY(views.size() > 50);
        QStringList offenders;
        for (const auto &[path, qml] : views) {
            for (int line : repeatersDirectlyInLayouts(qml))
                offenders.append(QStringLiteral("%1:%2").arg(path).arg(line));
        }
        QVERIFY2(offenders.isEmpty(), qPrintable(offenders.join(QLatin1Char('\n'))));
    }

    void findsTextsThatMayBeRich_data()
    {
        QTest::addColumn<QString>("qml");
        QTest::addColumn<QList<int>>("lines");
        QTest::newRow("a label without a format") << QStringLiteral("Item {\n  Label {\n    text: root.name\n  }\n}")
                                                  << QList<int> { 2 };
        QTest::newRow("a plain label and text")
            << QStringLiteral("Column {\n  Label {\n    textFormat: Text.PlainText\n    text: root.name\n  }\n"
                              "  Text { textFormat: Label.PlainText; text: root.name }\n}")
            << QList<int> {};
        QTest::newRow("the format of a label inside it does not count")
            << QStringLiteral("Label {\n  Label {\n    textFormat: Text.PlainText\n  }\n}") << QList<int> { 1 };
        QTest::newRow("a format only in a comment")
            << QStringLiteral("Label {\n  // textFormat: Text.PlainText\n  text: x\n}") << QList<int> { 1 };
        QTest::newRow("Qt's guess, and a rich text not marked")
            << QStringLiteral("Item {\n  Text {\n    textFormat: Text.AutoText\n  }\n  Label {\n"
                              "    textFormat: Text.StyledText\n  }\n}")
            << QList<int> { 2, 5 };
        QTest::newRow("our own rich text, marked")
            << QStringLiteral("Label {\n  textFormat: Text.StyledText // our own rich text: the help's bold words\n}")
            << QList<int> {};
        QTest::newRow("a label as a property's value")
            << QStringLiteral("Dialog {\n  header: Label {\n    text: root.title\n  }\n}") << QList<int> { 2 };
        QTest::newRow("a button's label given a name") << QStringLiteral("Item {\n  Button {\n    text: row.name\n  }\n}")
                                                       << QList<int> { 3 };
        QTest::newRow("a button's label given our own texts")
            << QStringLiteral("Item {\n  Button { text: root.tr(\"ok\") }\n  ItemDelegate {\n"
                              "    text: root.texts.t(\"cancel\", root.texts.language)\n  }\n"
                              "  TabButton { text: \"Velmora\" } // a note\n}")
            << QList<int> {};
        QTest::newRow("a choice between our own texts")
            << QStringLiteral("ToolButton {\n  ToolTip.text: on ? root.tr(\"stop\") : root.tr(\"play\")\n"
                              "  text: on ? root.tr(\"stop\") : row.name\n}")
            << QList<int> { 3 };
        QTest::newRow("a key that is not a literal") << QStringLiteral("TabButton {\n  text: root.tr(modelData)\n}")
                                                     << QList<int> { 2 };
        QTest::newRow("a button that draws its label itself")
            << QStringLiteral("Button {\n  text: row.name\n  contentItem: Label {\n    textFormat: Text.PlainText\n"
                              "    text: parent.text\n  }\n}")
            << QList<int> {};
        QTest::newRow("a dialog's title")
            << QStringLiteral("Item {\n  Dialog {\n    title: question.title\n  }\n  Dialog {\n    title: root.tr(\"ok\")\n"
                              "  }\n  Dialog {\n    title: question.title\n    header: Title {}\n  }\n}")
            << QList<int> { 3 };
        QTest::newRow("a type of ours made from a control")
            << QStringLiteral("Item {\n  component Action: ToolButton { property string tip }\n  Action {\n    text: x\n  }\n}")
            << QList<int> { 4 };
        QTest::newRow("tool tips") << QStringLiteral("ToolButton {\n  ToolTip.text: root.tr(\"back\")\n  Item {\n"
                                                     "    ToolTip.text: tile.name\n  }\n  ToolTip {\n    text: tile.name\n  }\n}")
                                   << QList<int> { 4, 7 };
    }
    void findsTextsThatMayBeRich()
    {
        QFETCH(QString, qml);
        QFETCH(QList<int>, lines);
        QCOMPARE(textsThatMayBeRich(qml, ownControlTypes({ { QStringLiteral("Test.qml"), qml } })), lines);
    }

    void knowsOurTypesMadeFromControls()
    {
        const OwnControlTypes types = ownControlTypes({
            { QStringLiteral("a/FilledButton.qml"), QStringLiteral("Button {\n  contentItem: Content {}\n}") },
            { QStringLiteral("b/BigFilledButton.qml"), QStringLiteral("FilledButton {\n  font.pixelSize: 20\n}") },
            { QStringLiteral("b/PlainRow.qml"), QStringLiteral("ItemDelegate {\n  property string name\n}") },
            { QStringLiteral("c/Box.qml"), QStringLiteral("Rectangle {\n  component Row: PlainRow {}\n}") },
        });
        QCOMPARE(types.value(QStringLiteral("BigFilledButton")).control, QStringLiteral("Button"));
        QVERIFY(types.value(QStringLiteral("BigFilledButton")).drawsItsText);
        QCOMPARE(types.value(QStringLiteral("Row")).control, QStringLiteral("ItemDelegate"));
        QVERIFY(!types.value(QStringLiteral("Row")).drawsItsText);
        QVERIFY(!types.contains(QStringLiteral("Box")));
    }

    void noViewDrawsATextAsRichText()
    {
        const QList<std::pair<QString, QString>> views = appViews();
        QVERIFY(views.size() > 50);
        QStringList offenders;
        const OwnControlTypes types = ownControlTypes(views);
        for (const auto &[path, qml] : views) {
            for (int line : textsThatMayBeRich(qml, types))
                offenders.append(QStringLiteral("%1:%2").arg(path).arg(line));
        }
        // All of them (the failure's message is cut short).
        for (const QString &offender : offenders)
            qWarning().noquote() << offender;
        QVERIFY2(offenders.isEmpty(), qPrintable(offenders.join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(TestQmlLayoutRules)
#include "tst_qml_layout_rules.moc"
