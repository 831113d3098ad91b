/*
 * Checks the sheets' rules without a screen, camera or network: values go straight into the
 * functions and the results are compared. Qt Test pairs a slot with the one of the same name
 * ending in _data, which fills a table of named rows; the test body then runs once per row and
 * fetches its columns by name. Colours stand in the tables as plain QRgb numbers, become QColor
 * just before a call and are turned back afterwards, so lists compare with their alpha included.
 * The rows share no state, so they can be reordered or extended freely.
 */
#include <QtTest>

#include "features/viewer/sheets/night_light_sheet_state.h"
#include "features/viewer/sheets/video_sheet_state.h"

namespace {

QColor argb(QRgb value)
{
    // fromRgba keeps the alpha byte; constructing a QColor directly from a QRgb would make it
    // opaque and defeat the translucent rows.
    return QColor::fromRgba(value);
}

// Reads rgba(), not rgb(), which reports every colour as opaque and would hide a wrong alpha in a
// result.
QList<QRgb> argbsOf(const QList<QColor> &colors)
{
    QList<QRgb> values;
    for (const QColor &color : colors)
        values.append(color.rgba());
    return values;
}

} // namespace

// Lets the list be a test table column; it has to stand at global scope, ahead of the first use of
// the type as one.
Q_DECLARE_METATYPE(QList<QRgb>)

/// The camera sheets' pure rules: reading a video id out of what was typed, the recent colours and the colour's
/// form on the wire.
class TestViewerSheetRules : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void extractYoutubeId_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("id"); // empty: none
        const QString id = QStringLiteral("dQw4w9WgXcQ");
        QTest::newRow("bare id") << id << id;
        QTest::newRow("bare id with blanks") << "  " + id + "\n" << id;
        QTest::newRow("10 characters") << "dQw4w9WgXc" << "";
        QTest::newRow("12 characters") << "dQw4w9WgXcQQ" << "";
        QTest::newRow("not id characters") << "dQw4w9WgX.Q" << "";
        QTest::newRow("watch link") << "https://www.youtube.com/watch?v=" + id << id;
        QTest::newRow("extra parameters") << "https://www.youtube.com/watch?feature=share&v=" + id + "&t=42" << id;
        QTest::newRow("subdomain") << "https://m.youtube.com/watch?v=" + id << id;
        QTest::newRow("v not an id") << "https://www.youtube.com/watch?v=abc" << "";
        QTest::newRow("short link") << "https://youtu.be/" + id + "?si=x" << id;
        QTest::newRow("short link without id") << "https://youtu.be/" << "";
        // The id in v does not rescue a short link: on that host the id has to be the first path
        // segment.
        QTest::newRow("short link, first segment no id, with v")
            << "https://youtu.be/playlist?v=" + id << "";
        QTest::newRow("shorts") << "https://www.youtube.com/shorts/" + id << id;
        QTest::newRow("embed") << "https://www.youtube.com/embed/" + id + "?autoplay=1" << id;
        QTest::newRow("path ends in shorts") << "https://www.youtube.com/shorts" << "";
        QTest::newRow("path ends in embed") << "https://www.youtube.com/x/embed/" << "";
        QTest::newRow("no scheme") << "www.youtube.com/watch?v=" + id << "";
        QTest::newRow("another site") << "https://example.com/watch?v=" + id << "";
        QTest::newRow("plain word") << "abc" << "";
        QTest::newRow("empty") << "" << "";
    }
    void extractYoutubeId()
    {
        QFETCH(QString, text);
        QFETCH(QString, id);
        // No id and an empty id look alike here, which lets the table write "none" as an empty
        // string.
        QCOMPARE(VideoSheetState::_extractYoutubeId(text).value_or(QString()), id);
    }

    void withRecentColor_data()
    {
        QTest::addColumn<QList<QRgb>>("list");
        QTest::addColumn<QRgb>("color");
        QTest::addColumn<QList<QRgb>>("expected");
        QTest::newRow("first") << QList<QRgb> {} << QRgb(0xFFFFA500) << QList<QRgb> { 0xFFFFA500 };
        QTest::newRow("in front") << QList<QRgb> { 0xFF000001, 0xFF000002 } << QRgb(0xFFFFA500)
                                  << QList<QRgb> { 0xFFFFA500, 0xFF000001, 0xFF000002 };
        QTest::newRow("already listed moves to the front")
            << QList<QRgb> { 0xFF000001, 0xFFFFA500, 0xFF000002 } << QRgb(0xFFFFA500)
            << QList<QRgb> { 0xFFFFA500, 0xFF000001, 0xFF000002 };
        // The new colour plus six listed ones make seven; the cut falls at the old end, so
        // 0xFF000005 and 0xFF000006 drop out.
        QTest::newRow("five at most")
            << QList<QRgb> { 0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004, 0xFF000005, 0xFF000006 }
            << QRgb(0xFFFFA500) << QList<QRgb> { 0xFFFFA500, 0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004 };
        QTest::newRow("translucent made opaque") << QList<QRgb> { 0x40000001 } << QRgb(0x80FFA500)
                                                 << QList<QRgb> { 0xFFFFA500, 0xFF000001 };
        // Alpha has to be ignored when looking for repeats; otherwise 0x80FFA500 would stay behind
        // as a second orange.
        QTest::newRow("a translucent twin is no second entry") << QList<QRgb> { 0x80FFA500, 0xFF000001 }
                                                               << QRgb(0xFFFFA500)
                                                               << QList<QRgb> { 0xFFFFA500, 0xFF000001 };
    }
    void withRecentColor()
    {
        QFETCH(QList<QRgb>, list);
        QFETCH(QRgb, color);
        QFETCH(QList<QRgb>, expected);
        QList<QColor> colors;
        for (const QRgb value : list)
            colors.append(argb(value));
        QCOMPARE(argbsOf(NightLightSheetState::_withRecentColor(colors, argb(color))), expected);
    }

    void colorToHexAndStoredRecents()
    {
        QCOMPARE(NightLightSheetState::_colorToHex(argb(0xFFFFFFFF)), QStringLiteral("#ffffff"));
        QCOMPARE(NightLightSheetState::_colorToHex(argb(0xFFFFA500)), QStringLiteral("#ffa500"));
        // Zero-padded, never the alpha.
        QCOMPARE(NightLightSheetState::_colorToHex(argb(0x80000A01)), QStringLiteral("#000a01"));

        // Fully transparent stored colours are not offered; five at most, in stored order.
        const BabyMonitorSettings settings({ .recentNightLightColors
            = { 0x00FFFFFF, 0xFF000001, 0x80000002, 0xFF000003, 0x00000000, 0xFF000004, 0xFF000005, 0xFF000006 } });
        // The two colours with zero alpha are skipped before counting, so they use up no place:
        // six remain of eight and 0xFF000006 is cut. Unlike in _withRecentColor, 0x80000002 keeps
        // its alpha.
        QCOMPARE(argbsOf(NightLightSheetState::_recentNightLightColors(settings)),
            QList<QRgb>({ 0xFF000001, 0x80000002, 0xFF000003, 0xFF000004, 0xFF000005 }));
    }

    void customChipIcon_data()
    {
        QTest::addColumn<QRgb>("color");
        QTest::addColumn<bool>("dark");
        QTest::newRow("white") << QRgb(0xFFFFFFFF) << true;
        QTest::newRow("warm preset") << QRgb(0xFFFFF4D6) << true;
        // Rules out a weighted sum of the raw channels: 0.299 + 0.587 * 165/255 is about 0.68,
        // which would pass the 0.55 named in the green row.
        QTest::newRow("orange") << QRgb(0xFFFFA500) << false;
        QTest::newRow("black") << QRgb(0xFF000000) << false;
        // A plain average of the channels would give a third and fail this row, so green has to
        // weigh more than the others.
        QTest::newRow("pure green, over 0.55") << QRgb(0xFF00FF00) << true;
    }
    void customChipIcon()
    {
        QFETCH(QRgb, color);
        QFETCH(bool, dark);
        // Neither a screen state nor load() is needed, as the answer follows from the colour just
        // set.
        NightLightSheetState sheet;
        sheet.setColor(argb(color));
        QCOMPARE(sheet.customIconDark(), dark);
    }
};

// QColor is a plain value, so a core application without a window system is enough.
QTEST_GUILESS_MAIN(TestViewerSheetRules)
#include "tst_viewer_sheet_rules.moc"
