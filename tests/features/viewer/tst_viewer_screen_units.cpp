/*
 * Checks the viewer page's small building blocks by giving them plain inputs and comparing what
 * they return, without a connection, a window or any waiting. The button tests start from default
 * inputs and describe a state by how it differs from that fresh sheet. The same button list then
 * feeds the model, where the positions decide which row is repainted. The remaining tests do the
 * same for the status pill, the method label, the picture choice and the command messages.
 */
#include <functional>

#include <QtTest>

#include "features/viewer/controls/viewer_controls.h"
#include "features/viewer/controls/viewer_controls_model.h"
#include "features/viewer/picture/viewer_picture.h"
#include "features/viewer/session/monitor_command_sender.h"
#include "features/viewer/status/viewer_status_pill.h"
#include "models/json_support.h"
#include "shared/widgets/connection_method_badge.h"
#include "support/json_helpers.h"

namespace {

using Inputs = ViewerControlInputs;
using Change = std::function<void(Inputs &)>;
using Looks = QMap<QString, QString>;

/// The buttons whose look is not the normal one, by name.
Looks unusualLooks(const QList<ViewerControl> &controls)
{
    // The map is sorted by name, so comparing two of them does not depend on the order of the
    // buttons.
    Looks looks;
    for (const ViewerControl &control : controls) {
        if (control.look != ViewerControlLook::Normal)
            looks.insert(control.name, ViewerControlsModel::lookName(control.look));
    }
    return looks;
}

// Returns a reference into the given list, which therefore has to outlive its use. A missing name
// ends the program through qFatal(), so a misspelt button cannot pass unnoticed and no return
// value is needed after the loop.
const ViewerControl &named(const QList<ViewerControl> &controls, const char *name)
{
    for (const ViewerControl &control : controls) {
        if (control.name == QLatin1String(name))
            return control;
    }
    qFatal("no control %s", name);
}

} // namespace

// QTest columns store their values as QVariant, which needs these types to be known to the
// meta-type system. The declarations specialise a Qt template and so have to stand outside the
// unnamed namespace.
Q_DECLARE_METATYPE(Change)
Q_DECLARE_METATYPE(Looks)
Q_DECLARE_METATYPE(ViewerScreenOptions)
Q_DECLARE_METATYPE(std::optional<int>)

/// The viewer page's small units: the controls sheet's buttons and looks, the status pill's lines, the picture
/// area's choice and the command's two forms.
class TestViewerScreenUnits : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Fixes the order for default inputs. Other tests depend on it: "lullaby" is ninth, which is
    // row 8 in the model test.
    void buttonsInTheirOrder()
    {
        const QList<ViewerControl> controls = ViewerControls::build({});
        QStringList names;
        for (const ViewerControl &control : controls)
            names.append(control.name);
        QCOMPARE(names,
            QStringList({ "talk", "listen", "video", "share", "openOnWatch", "snapshot", "record", "whiteNoise",
                "lullaby", "alerts", "eventHistory", "nightLight", "switchCamera", "playVideo", "streamSettings",
                "pictureInPicture" }));
        // "PiP" is the same in every language; every other label is a text key, the button's own name.
        QCOMPARE(controls.last().literalLabel, QStringLiteral("PiP"));
        QVERIFY(controls.last().labelKey.isEmpty());
        QCOMPARE(named(controls, "nightLight").labelKey, QStringLiteral("nightLight"));
        // With an ordinary camera every button acts, including "openOnWatch", which looks dimmed,
        // and "playVideo", which looks muted. The look alone does not say whether a tap does
        // anything.
        for (const ViewerControl &control : controls)
            QVERIFY2(control.acts, qPrintable(control.name));
    }

    // Each row changes at most one input and lists every button that then looks unusual, so a side
    // effect on another button fails the row too. The last two columns name one button and its
    // expected icon.
    void looksFollowTheState_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<Looks>("looks");
        QTest::addColumn<QString>("iconOf");
        QTest::addColumn<QString>("icon");
        // Even a fresh sheet has two unusual buttons, so the other rows are written as differences
        // from this map.
        const Looks fresh { { "playVideo", "muted" }, { "openOnWatch", "dimmed" } };
        // Lays a row's differences over the fresh looks; an empty value takes a button back to
        // normal. With "lullaby" highlighted the result has three entries, while with "playVideo"
        // set to empty only the dimmed "openOnWatch" is left.
        auto with = [&fresh](Looks changes) {
            Looks looks = fresh;
            for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
                if (it.value().isEmpty())
                    looks.remove(it.key());
                else
                    looks.insert(it.key(), it.value());
            }
            return looks;
        };
        // The lambda is wrapped in Change because a QTest value must have exactly the type of its
        // column, and a bare lambda has a type of its own.
        QTest::newRow("fresh: only play video and the watch differ") << Change([](Inputs &) {}) << fresh
                                                                     << "listen" << "volume_up";
        QTest::newRow("a playing lullaby, without a tap")
            << Change([](Inputs &in) { in.lullabyPlaying = true; }) << with({ { "lullaby", "highlighted" } })
            << "lullaby" << "stop";
        // Here the default is the enabled state, so the button stands out when the input turns
        // false; the same goes for video in the next row.
        QTest::newRow("muted sound is the unusual state")
            << Change([](Inputs &in) { in.listenEnabled = false; }) << with({ { "listen", "highlighted" } })
            << "listen" << "volume_off";
        QTest::newRow("video off")
            << Change([](Inputs &in) { in.videoEnabled = false; }) << with({ { "video", "highlighted" } })
            << "video" << "videocam_off";
        QTest::newRow("talking") << Change([](Inputs &in) { in.talking = true; })
                                 << with({ { "talk", "highlighted" } }) << "talk" << "mic";
        QTest::newRow("recording") << Change([](Inputs &in) { in.recording = true; })
                                   << with({ { "record", "highlighted" } }) << "record" << "stop_circle";
        QTest::newRow("white noise") << Change([](Inputs &in) { in.whiteNoisePlaying = true; })
                                     << with({ { "whiteNoise", "highlighted" } }) << "whiteNoise" << "stop";
        // Highlighted like the others, but the icon checked here is the light bulb and not a stop
        // sign.
        QTest::newRow("night light") << Change([](Inputs &in) { in.nightLightActive = true; })
                                     << with({ { "nightLight", "highlighted" } }) << "nightLight" << "lightbulb";
        QTest::newRow("a motion alert is on") << Change([](Inputs &in) { in.motionAlertEnabled = true; })
                                              << with({ { "alerts", "highlighted" } }) << "alerts"
                                              << "notifications_active";
        // Two buttons are involved: "playVideo" loses its muted look, while the icon checked is
        // that of "switchCamera", which keeps its normal look.
        QTest::newRow("selfie mode lets a video be chosen")
            << Change([](Inputs &in) { in.selfieMode = true; }) << with({ { "playVideo", "" } }) << "switchCamera"
            << "camera_front";
        // The highlight replaces the muted look of "playVideo", so the map still has two entries,
        // not three.
        QTest::newRow("a playing video, with or without selfie mode")
            << Change([](Inputs &in) { in.videoActive = true; }) << with({ { "playVideo", "highlighted" } })
            << "playVideo" << "tv_outline";
        // Being able to send to a watch only removes the dimming; nothing is highlighted, which
        // leaves "playVideo" as the one unusual button.
        QTest::newRow("a watch with the app") << Change([](Inputs &in) { in.canSendToWatch = true; })
                                              << with({ { "openOnWatch", "" } }) << "openOnWatch" << "watch";
    }
    // Applies the row's change to default inputs and builds the list once, so looks and icon come
    // from the same state.
    void looksFollowTheState()
    {
        QFETCH(Change, change);
        QFETCH(Looks, looks);
        QFETCH(QString, iconOf);
        QFETCH(QString, icon);
        Inputs inputs;
        change(inputs);
        const QList<ViewerControl> controls = ViewerControls::build(inputs);
        // None of these states adds or removes a button; they change only looks and icons.
        QCOMPARE(controls.size(), 16);
        QCOMPARE(unusualLooks(controls), looks);
        QCOMPARE(named(controls, iconOf.toLatin1().constData()).icon, icon);
    }

    // For a custom camera the usual buttons stay in the list, with an information entry in front,
    // and all but two stop acting.
    void aCustomCameraActsOnlyToShareAndHandOff()
    {
        Inputs inputs;
        inputs.custom = true;
        // Set to show that the two rules are separate: a playing lullaby would normally highlight
        // its button, here the button stays dimmed and only the icon changes.
        inputs.lullabyPlaying = true;
        const QList<ViewerControl> controls = ViewerControls::build(inputs);
        // The 16 usual buttons and the information entry.
        QCOMPARE(controls.size(), 17);
        QCOMPARE(controls.first().name, QString::fromLatin1(ViewerControls::kCustomInfo));
        QCOMPARE(controls.first().labelKey, QStringLiteral("customStreamingServer"));
        QCOMPARE(controls.first().icon, QStringLiteral("info"));
        QStringList acting;
        // Whatever does not act has to look dimmed, and that includes the information entry
        // itself.
        for (const ViewerControl &control : controls) {
            if (control.acts)
                acting.append(control.name);
            else
                QCOMPARE(control.look, ViewerControlLook::Dimmed);
        }
        // Names are collected in list order, so this also shows that the two keep their usual
        // sequence.
        QCOMPARE(acting, QStringList({ "share", "openOnWatch" }));
        QCOMPARE(named(controls, "share").look, ViewerControlLook::Normal);
        QCOMPARE(named(controls, "openOnWatch").look, ViewerControlLook::Dimmed); // no watch, as anywhere
        // Icons still follow the state.
        QCOMPARE(named(controls, "lullaby").icon, QStringLiteral("stop"));
    }

    // Covers the three outcomes of an update: nothing differs, one button differs, or the number
    // of buttons differs.
    void modelRepaintsOnlyTheChangedButton()
    {
        ViewerControlsModel model;
        model.update({});
        QCOMPARE(model.rowCount(), 16);
        // Both spies are created after the first update, so filling the empty model is not
        // counted.
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        // Equal inputs must not emit anything, or views would repaint for no reason.
        model.update({});
        QCOMPARE(changed.size(), 0);
        Inputs lullaby;
        lullaby.lullabyPlaying = true;
        model.update(lullaby);
        QCOMPARE(changed.size(), 1);
        // The one signal names the lullaby button's own row, so the rest of the sheet is left
        // alone.
        QCOMPARE(changed.first().first().toModelIndex().row(), 8);
        QCOMPARE(model.data(model.index(8), ViewerControlsModel::LookRole).toString(), QStringLiteral("highlighted"));
        QCOMPARE(reset.size(), 0);
        Inputs custom;
        custom.custom = true;
        // The list grows from 16 to 17 and the new entry comes first, so every row shifts. The
        // model answers with a reset instead of single row changes.
        model.update(custom);
        QCOMPARE(reset.size(), 1);
        QCOMPARE(model.count(), 17);
    }

    // The expected lines are written as label key, equals sign and value, in the order shown. An
    // empty list means there is no pill at all.
    void pillLines_data()
    {
        QTest::addColumn<ViewerScreenOptions>("options");
        QTest::addColumn<std::optional<int>>("viewers");
        QTest::addColumn<std::optional<int>>("battery");
        QTest::addColumn<QStringList>("lines");
        // Default options have all four switches on, which the first two rows rely on.
        const ViewerScreenOptions all;
        QTest::newRow("before any status: status and connection")
            << all << std::optional<int>() << std::optional<int>() << QStringList({ "status=Unknown", "connection=Local network" });
        // A battery of 0 is a known value, while an empty optional means not known yet. Only the
        // latter drops the line, so the value must not be tested as if it were a truth value.
        QTest::newRow("a battery of 0 keeps its line")
            << all << std::optional(2) << std::optional(0)
            << QStringList({ "status=Unknown", "viewers=2", "battery=0%", "connection=Local network" });
        ViewerScreenOptions none = all;
        // The counts are still given in this row, so it is the switches that hide the lines and
        // not missing data.
        none.showQuality = none.showViewers = none.showBattery = none.showConnection = false;
        QTest::newRow("all four switches off: no pill") << none << std::optional(2) << std::optional(50) << QStringList();
        // Starts from the options with everything off, which shows that one switch brings back its
        // own line and no other.
        ViewerScreenOptions batteryOnly = none;
        batteryOnly.showBattery = true;
        QTest::newRow("one switch") << batteryOnly << std::optional(2) << std::optional(50) << QStringList({ "battery=50%" });
    }
    void pillLines()
    {
        QFETCH(ViewerScreenOptions, options);
        QFETCH(std::optional<int>, viewers);
        QFETCH(std::optional<int>, battery);
        QFETCH(QStringList, lines);
        // Only the two optional counts are filled in; the status label and the connection name are
        // passed to lines() as ready text.
        CameraStatusRecord status;
        status.viewerCount = viewers;
        status.batteryPercent = battery;
        QStringList shown;
        for (const ViewerStatusPill::Line &line :
            ViewerStatusPill::lines(options, status, QStringLiteral("Unknown"), QStringLiteral("Local network")))
            shown.append(line.labelKey + QLatin1Char('=') + line.value);
        QCOMPARE(shown, lines);
    }

    // The first three methods have labels of their own. "cloud" and an unknown name such as
    // "pigeon" give the same label, so a record with an unfamiliar method still shows one.
    void connectionMethodLabels()
    {
        QCOMPARE(ConnectionMethodBadge::labelKey("local"), QStringLiteral("connectionLocalNetwork"));
        QCOMPARE(ConnectionMethodBadge::labelKey("direct"), QStringLiteral("connectionDirect"));
        QCOMPARE(ConnectionMethodBadge::labelKey("custom"), QStringLiteral("customStreamingServer"));
        QCOMPARE(ConnectionMethodBadge::labelKey("cloud"), QStringLiteral("connectionCloud"));
        QCOMPARE(ConnectionMethodBadge::labelKey("pigeon"), QStringLiteral("connectionCloud"));
    }

    // The rows fix which content wins when several are available. The label is the connection
    // status and the message is the status text; they count separately, so "Failed" in one does
    // not act like "Failed" in the other.
    void pictureArea_data()
    {
        QTest::addColumn<bool>("local");
        QTest::addColumn<bool>("video");
        QTest::addColumn<bool>("still");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("content");
        using C = ViewerPicture::Content;
        // With neither a video nor a still frame the area shows the connecting content, on a local
        // connection too.
        QTest::newRow("nothing yet") << true << false << false << "Unknown" << "Connecting" << int(C::Connecting);
        QTest::newRow("cloud: a still frame without video") << false << false << true << "Connecting" << "Connecting"
                                                            << int(C::StillFrame);
        // Away from the local network the "Failed" label does not hold back a running video.
        QTest::newRow("cloud: video wins over a still frame") << false << true << true << "Failed" << "Live"
                                                              << int(C::Video);
        QTest::newRow("local: video while live") << true << true << true << "Good" << "Live" << int(C::Video);
        // On a local connection these three labels put the still frame before the video, even
        // though the message says "Live". With the label "Good", as in the row above, the video
        // wins.
        for (const char *label : { "Live preview", "Connecting", "Failed" })
            QTest::addRow("local: still frame while %s", label) << true << true << true << label << "Live"
                                                                << int(C::StillFrame);
        // The message "Failed" does hold back the video, here on a cloud connection with a good
        // label.
        QTest::newRow("a failed message shows the still frame") << false << true << true << "Good" << "Failed"
                                                                << int(C::StillFrame);
        // The local preference for the still frame applies only if there is one; without it the
        // video is shown despite the "Failed" label.
        QTest::newRow("local: no still frame, video") << true << true << false << "Failed" << "Live" << int(C::Video);
    }
    // The content travels through the table as an int, so the result of choose() is converted
    // before the comparison.
    void pictureArea()
    {
        QFETCH(bool, local);
        QFETCH(bool, video);
        QFETCH(bool, still);
        QFETCH(QString, label);
        QFETCH(QString, message);
        QFETCH(int, content);
        ViewerPicture::Inputs inputs;
        inputs.localConnection = local;
        inputs.hasVideo = video;
        inputs.hasStillFrame = still;
        inputs.connectionStatus = label;
        inputs.statusMessage = message;
        QCOMPARE(int(ViewerPicture::choose(inputs)), content);
    }

    // A custom camera is decided by its page alone. The still frame set here is ignored, so the
    // area shows connecting until there is a page.
    void customPictureIsItsPage()
    {
        ViewerPicture::Inputs inputs;
        inputs.custom = true;
        inputs.hasStillFrame = true;
        QCOMPARE(ViewerPicture::choose(inputs), ViewerPicture::Content::Connecting);
        inputs.hasWebPage = true;
        QCOMPARE(ViewerPicture::choose(inputs), ViewerPicture::Content::WebPage);
    }

    // One command has two forms: the socket message carries a "type" but no viewer id, and the
    // event data carries the viewer id but no "type".
    void commandForms()
    {
        // Empty options leave the key out of both forms.
        const Json bare = MonitorCommandSender::message("stop_video", Json::object());
        QCOMPARE(keysOf(bare), QStringList({ "type", "command" }));
        QCOMPARE(bare["type"], "monitor-command");
        QCOMPARE(keysOf(MonitorCommandSender::eventData("stop_video", Json::object(), "v1")),
            QStringList({ "command", "viewerClientId" }));
        // Options keep their order.
        Json options = Json::object();
        // The keys are added out of alphabetical order on purpose. A sorted JSON object would give
        // brightness, color, mode, and the comparison below would fail.
        options["mode"] = "screen";
        options["brightness"] = 0.5;
        options["color"] = "#ffa500";
        const Json message = MonitorCommandSender::message("night_light", options);
        QCOMPARE(keysOf(message), QStringList({ "type", "command", "options" }));
        QCOMPARE(keysOf(message["options"]), QStringList({ "mode", "brightness", "color" }));
        const Json data = MonitorCommandSender::eventData("night_light", options, "v1");
        // The options stand between the command and the viewer id, so adding them does not move
        // the id from the end.
        QCOMPARE(keysOf(data), QStringList({ "command", "options", "viewerClientId" }));
        QCOMPARE(data["viewerClientId"], "v1");
    }
};

// These units need no window, so the test runs with a QCoreApplication and no display.
QTEST_GUILESS_MAIN(TestViewerScreenUnits)
#include "tst_viewer_screen_units.moc"
