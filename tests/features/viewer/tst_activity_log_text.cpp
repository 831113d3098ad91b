/*
 * Checks how camera log entries become the text of the activity sheet, first through the static
 * ActivityLogText functions and then through ActivityLogModel, whose roles give the same kind of
 * strings. The table tests hand over a type, a time or a JSON text and compare the whole result,
 * so order and spacing count too. Times are judged against one fixed present moment, so the
 * results do not depend on the day of the run.
 */
#include <QtTest>

#include "features/viewer/settings/activity_log_model.h"
#include "features/viewer/settings/activity_log_text.h"

namespace {

// 16 December 2026, 10:30 in local time: "today" for the time column.
QDateTime today()
{
    return QDateTime(QDate(2026, 12, 16), QTime(10, 30));
}

// Local date-times are written without a zone offset, so the text has to be read back as local
// time for the expected hours to match.
QString localIso(const QDate &date, const QTime &time)
{
    return QDateTime(date, time).toString(Qt::ISODateWithMs);
}

EventLogEntry entry(const QString &type, const Json &data, const QDateTime &at)
{
    return EventLogEntry(Json(), QStringLiteral("s-1"), type, data, Timestamp::fromDateTime(at).toIsoString());
}

} // namespace

/// How the activity sheet reads the camera's log entries: titles, icons, times and details over the awkward
/// cases, with a score that belongs to the kind of alert the type names, and the sheet's first 50 rows.
class TestActivityLogText : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void titlesAndIcons_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("icon");
        QTest::newRow("command") << "monitor_command" << "Viewer command" << "tune";
        QTest::newRow("applied") << "monitor_command_applied" << "Command applied" << "tune";
        // A type with a title of its own does not get one made from its words, which would be
        // "Viewer Joined" here.
        QTest::newRow("joined") << "viewer_joined" << "Viewer connected" << "visibility";
        QTest::newRow("left") << "viewer_left" << "Viewer disconnected" << "visibility";
        QTest::newRow("talk") << "two_way_talk_started" << "Talk started" << "mic";
        QTest::newRow("status") << "stream_status" << "Status update" << "monitor_heart";
        QTest::newRow("sound") << "sound_detected" << "Sound detected" << "graphic_eq";
        QTest::newRow("motion") << "motion_detected" << "Motion detected" << "directions_run";
        QTest::newRow("lan server") << "local_lan_started" << "Local viewer started" << "bolt";
        // Sound comes before motion, and talk before viewer: the first word found picks the icon.
        QTest::newRow("danger zone") << "danger_zone_motion_detected" << "Danger Zone Motion Detected"
                                     << "directions_run";
        // All three words are in this type and "viewer" stands first, yet the sound icon wins: the
        // order of the checks decides, not the place in the text.
        QTest::newRow("first word wins") << "viewer_talk_sound" << "Viewer Talk Sound" << "graphic_eq";
        // Without a title of its own, a type is split at the underscores and each word gets a
        // capital; with no known word in it, the icon is the bolt.
        QTest::newRow("other type") << "battery_low" << "Battery Low" << "bolt";
        // Leading, doubled and trailing underscores give empty parts, which would leave extra
        // spaces in the title if they were kept.
        QTest::newRow("empty parts dropped") << "__cloud__signaling_restarted_" << "Cloud Signaling Restarted"
                                             << "bolt";
        QTest::newRow("absent") << "" << "Event" << "bolt";
    }
    void titlesAndIcons()
    {
        QFETCH(QString, type);
        QFETCH(QString, title);
        QFETCH(QString, icon);
        QCOMPARE(ActivityLogText::title(type), title);
        QCOMPARE(ActivityLogText::icon(type), icon);
    }

    void times_data()
    {
        QTest::addColumn<QString>("createdAt");
        QTest::addColumn<QString>("text");
        QTest::newRow("today") << localIso(QDate(2026, 12, 16), QTime(7, 5, 9)) << "07:05:09";
        QTest::newRow("an earlier day") << localIso(QDate(2026, 3, 5), QTime(21, 14, 9)) << "05-03 21:14:09";
        // Day and month are those of today but the year is not, so comparing only day and month
        // would wrongly leave out the date. The year itself is not shown.
        QTest::newRow("same day of another year") << localIso(QDate(2025, 12, 16), QTime(8, 0)) << "16-12 08:00:00";
        // The same moment is written in UTC for the input and in local time for the expected text,
        // so the row holds in any time zone.
        const QDateTime utc = QDateTime(QDate(2026, 12, 16), QTime(9, 0, 1)).toUTC();
        QTest::newRow("UTC, shown in local time") << utc.toString(Qt::ISODate)
                                                  << QDateTime(QDate(2026, 12, 16), QTime(9, 0, 1)).toString("HH:mm:ss");
        QTest::newRow("absent") << "" << "";
        // A text that cannot be read as a date-time is shown as it came, not dropped.
        QTest::newRow("no date-time") << "yesterday-ish" << "yesterday-ish";
    }
    void times()
    {
        QFETCH(QString, createdAt);
        QFETCH(QString, text);
        QCOMPARE(ActivityLogText::time(createdAt, today()), text);
    }

    void details_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("data"); // JSON
        QTest::addColumn<QString>("text");
        QTest::newRow("a command, the rest left out")
            << "monitor_command" << R"({"command":"night_light","options":{"color":"#fff"},"viewerClientId":"x"})"
            << "Command: night_light";
        // 0.734 is 73.4 percent, shown as a whole number.
        QTest::newRow("sound level") << "sound_detected" << R"({"soundLevel":0.734})" << "Sound: 73%";
        // The text "1.7" is read as a number and limited to 1, hence 100%; -0.2 is raised to 0.
        QTest::newRow("percentages clamped, texts read")
            << "stream_status" << R"({"soundLevel":"1.7","motionScore":-0.2})" << "Sound: 100%  Motion: 0%";
        // The JSON has six known keys in another order. Command, quality, viewers and battery fill
        // the four places, so the device name and the error are left out.
        QTest::newRow("first four of the table, in its order")
            << "stream_status"
            << R"({"error":"x","deviceName":"Tab","battery":55,"viewers":2,"quality":"Good","command":"c"})"
            << "Command: c  Quality: Good  Viewers: 2  Battery: 55%";
        // Two keys can feed one item: batteryPercent wins with 90 although battery comes earlier
        // in the JSON, and only one device is named.
        QTest::newRow("battery percent before battery, device name before the viewer's")
            << "stream_status" << R"({"battery":10,"batteryPercent":90,"viewerDeviceName":"V","deviceName":"D"})"
            << "Battery: 90%  Device: D";
        QTest::newRow("empty and null values give no item")
            << "viewer_joined" << R"({"command":"","quality":null,"viewerDeviceName":"Kitchen tablet"})"
            << "Device: Kitchen tablet";
        // The threshold gets no item once the score has given one.
        QTest::newRow("a sound alert's score") << "sound_detected" << R"({"score":0.5,"threshold":0.35})"
                                               << "Sound: 50%";
        QTest::newRow("a motion alert's score is motion") << "motion_detected" << R"({"score":0.62,"threshold":0.45})"
                                                          << "Motion: 62%";
        QTest::newRow("a danger zone's score is motion")
            << "danger_zone_motion_detected" << R"({"score":0.9})" << "Motion: 90%";
        // This type names neither sound nor motion, so the score has no label to go under and the
        // raw keys and values are shown instead.
        QTest::newRow("a battery alert's score is no level")
            << "battery_low" << R"({"score":0.15,"threshold":0.2})" << "score: 0.15  threshold: 0.2";
        QTest::newRow("a score that is no number: the raw entries")
            << "sound_detected" << R"({"score":"loud"})" << "score: loud";
        // The empty skip does not use up one of the three places. The order is that of the JSON
        // text: sorted by name, more would come before n and wsUrl.
        QTest::newRow("only unknown keys: the first three with a text")
            << "cloud_signaling_restarted" << R"({"httpUrl":"http://a","skip":"","wsUrl":"ws://a","n":3,"more":true})"
            << "httpUrl: http://a  wsUrl: ws://a  n: 3";
        QTest::newRow("empty data") << "viewer_left" << "{}" << "";
        // An array is valid JSON but has no keys to look up, so it gives an empty text, as an
        // empty object does.
        QTest::newRow("not a map") << "viewer_left" << "[1,2]" << "";
    }
    void details()
    {
        QFETCH(QString, type);
        QFETCH(QString, data);
        QFETCH(QString, text);
        QCOMPARE(ActivityLogText::details(type, Json::parse(data.toStdString())), text);
    }

    // The separator stands only between two parts that both have text, so a lone time or detail
    // has no dash beside it.
    void subtitleLeavesOutEmptyParts()
    {
        QCOMPARE(ActivityLogText::subtitle("07:05:09", "Command: x"), QStringLiteral("07:05:09 - Command: x"));
        QCOMPARE(ActivityLogText::subtitle("", "Command: x"), QStringLiteral("Command: x"));
        QCOMPARE(ActivityLogText::subtitle("07:05:09", ""), QStringLiteral("07:05:09"));
    }

    void theSheetShowsTheFirstFifty()
    {
        QList<EventLogEntry> events;
        // 120 entries are well over the limit of 50, and the number in each command tells which of
        // them were kept.
        for (int i = 0; i < 120; ++i) {
            // Newest first, as the servers answer: one minute apart, back from 10:00 today.
            const QDateTime at = QDateTime(QDate(2026, 12, 16), QTime(10, 0)).addSecs(-60 * i);
            events.append(entry(QStringLiteral("monitor_command"), Json { { "command", "n" + std::to_string(i) } }, at));
        }
        ActivityLogModel model;
        // The model gets the function itself as its clock, so entries of 16 December count as
        // today whenever the test runs.
        model.setClock(today);
        // The spy has to be connected before setEvents, or it would miss the signal counted below.
        QSignalSpy counted(&model, &ActivityLogModel::countChanged);
        model.setEvents(events);
        QCOMPARE(model.count(), 50);
        // The whole list is announced by one signal, not by one for each row.
        QCOMPARE(counted.size(), 1);
        const auto text = [&](int row, ActivityLogModel::Role role) { return model.data(model.index(row), role).toString(); };
        QCOMPARE(text(0, ActivityLogModel::TitleRole), QStringLiteral("Viewer command"));
        QCOMPARE(text(0, ActivityLogModel::IconNameRole), QStringLiteral("tune"));
        QCOMPARE(text(0, ActivityLogModel::SubtitleRole), QStringLiteral("10:00:00 - Command: n0"));
        // The last row is entry 49, 49 minutes before 10:00, which is 09:11. The kept rows are
        // thus the first 50 given, in the same order.
        QCOMPARE(text(49, ActivityLogModel::SubtitleRole), QStringLiteral("09:11:00 - Command: n49"));

        // Before midnight: day and month first.
        model.setEvents({ entry("viewer_left", Json::object(), QDateTime(QDate(2026, 12, 15), QTime(23, 59, 59))) });
        // The new list replaces the 50 rows. Its entry has no data, so the subtitle is the time
        // alone, without the separator.
        QCOMPARE(text(0, ActivityLogModel::SubtitleRole), QStringLiteral("15-12 23:59:59"));
        model.setEvents({});
        QCOMPARE(model.count(), 0);
    }
};

QTEST_MAIN(TestActivityLogText)
#include "tst_activity_log_text.moc"
