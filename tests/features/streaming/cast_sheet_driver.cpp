// Opens the casting sheet on a test LAN host against the real cast service, lets it scan, photographs it, picks
// every target, casts, photographs the results, and prints what the sheet showed as one JSON object:
//   {"targets": [{name, subtitle, checked, audioTooltip, videoTooltip}], "canCastAtFirst", "results": [...],
//    "resultRows", "copied"}
//   cast_sheet_driver <screenshot folder>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QTextStream>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include "core/app_texts.h"
#include "features/streaming/sheets/cast_sheet_state.h"
#include "models/json_support.h"

// A statically linked QML plugin has to be referenced by name; otherwise the import of
// Velmora.Features in the scene below could not find its types.
Q_IMPORT_QML_PLUGIN(Velmora_FeaturesPlugin)

namespace {

// Keeps the event loop turning until the condition holds or the time is up, since the scan, the
// cast and the drawing all advance on this thread's events.
bool waitFor(const std::function<bool()> &done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Asked once more, so a condition met during the last round of events still counts as success.
    return done();
}

// Visible items of that name anywhere in the window, popups and view delegates included.
int countVisible(QQuickItem *item, const QString &name)
{
    // An item's visibility includes that of its parents, so everything below a hidden item is
    // hidden too and the whole branch can be skipped.
    if (!item->isVisible())
        return 0;
    int count = item->objectName() == name ? 1 : 0;
    for (QQuickItem *child : item->childItems())
        count += countVisible(child, name);
    return count;
}

// The condition never holds, so this runs events for the full time; it lets transitions finish
// before a screenshot is taken.
void settle(int ms)
{
    waitFor([] { return false; }, ms);
}

} // namespace

// Exit codes tell the caller how far it got: 2 when the scene cannot be built, 3 when the scan is
// still running after 40 s, 4 when no results come within 60 s, and 0 once the JSON is printed.
int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    // The style has to be chosen before any QML that imports Qt Quick Controls is loaded.
    QQuickStyle::setStyle(QStringLiteral("Material"));
    const QString shots = app.arguments().value(1);
    const QString link = QStringLiteral("http://10.0.0.9:8080/watch/s1?code=c");

    AppTexts texts;
    texts.setLanguage(QStringLiteral("en"));
    BabyCastService service { QString() };
    CastDiscoverySettings settings;
    settings.mdnsPointerQuietMs = 1500;
    settings.mdnsLookupTimeoutMs = 2500;
    settings.mdnsTextQuietMs = 500;
    settings.mdnsAddressWaitMs = 500;
    settings.ssdpWindowMs = 2500;
    settings.ssdpQuietMs = 2800;
    settings.friendlyNameTimeoutMs = 1500;
    service.setDiscoverySettings(settings);
    // The lambda refers to texts, and the sheet is given the service's address, so both are
    // declared earlier and outlive it.
    CastSheetState sheet(&service, link, [&](const QString &key) { return texts.t(key); });

    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/"));
    view.setColor(QColor(0x60, 0x60, 0x60));
    view.resize(480, 1000);
    QQmlComponent component(view.engine());
    component.setData("import QtQuick\nimport Velmora.Features\nItem {\n required property CastSheetState sheet\n"
                      " id: scene\n property AppTexts texts\n CastSheet { objectName: 'sheet'; sheet: scene.sheet; texts: scene.texts }\n}\n",
        QUrl(QStringLiteral("qrc:/test/Scene.qml")));
    if (component.isError()) {
        QTextStream(stderr) << component.errorString();
        return 2;
    }
    // Initial properties are set during creation, which the scene's required sheet property
    // depends on. Declared after the view, root is destroyed before the view and its engine.
    std::unique_ptr<QObject> root(component.createWithInitialProperties(
        { { "sheet", QVariant::fromValue(&sheet) }, { "texts", QVariant::fromValue(&texts) } }));
    auto *item = qobject_cast<QQuickItem *>(root.get());
    if (!item) {
        QTextStream(stderr) << component.errorString();
        return 2;
    }
    // This sets only the visual parent, which makes the scene appear in the window; root still
    // owns the item.
    item->setParentItem(view.contentItem());
    item->setSize(view.size());
    view.show();
    QMetaObject::invokeMethod(root->findChild<QObject *>(QStringLiteral("sheet")), "open");

    Json output = Json::object();
    // Read before any further events are processed, so it shows whether opening the sheet starts
    // the scan by itself.
    output["scanningAtFirst"] = sheet.scanning();
    if (!waitFor([&] { return !sheet.scanning(); }, 40000))
        return 3;
    settle(400);
    view.grabWindow().save(QDir(shots).filePath(QStringLiteral("camera_cast_sheet.png")));
    Json targets = Json::array();
    for (const QVariant &entry : sheet.targets()) {
        const QVariantMap row = entry.toMap();
        targets.push_back(Json { { "name", toStdString(row.value("name").toString()) },
            { "subtitle", toStdString(row.value("subtitle").toString()) }, { "checked", row.value("checked").toBool() },
            { "audioTooltip", toStdString(row.value("audioTooltip").toString()) },
            { "videoTooltip", toStdString(row.value("videoTooltip").toString()) } });
    }
    output["targets"] = targets;
    // Taken before the driver touches the selection, so it reflects only what the sheet had picked
    // on its own.
    output["canCastAtFirst"] = sheet.canCast();
    output["rowsShown"] = countVisible(view.contentItem(), QStringLiteral("castTargetRow"));
    output["receiverNoteShown"] = countVisible(view.contentItem(), QStringLiteral("castReceiverRequired")) == 1;

    for (const BabyCastTarget &target : sheet.foundTargets()) {
        // toggle() flips the choice, so targets already selected are left out; toggling them would
        // drop them from the cast.
        if (!sheet.selection().count(target.id))
            sheet.toggle(target.id);
    }
    QVariantList results;
    bool resultsShown = false;
    // Connected before castSelected(), so results that arrive at once are caught too. The separate
    // flag tells an empty list from one that has not come yet.
    QObject::connect(&sheet, &CastSheetState::resultsReady, [&](const QVariantList &list) {
        results = list;
        resultsShown = true;
    });
    sheet.castSelected();
    output["castingWhileCasting"] = sheet.casting();
    if (!waitFor([&] { return resultsShown; }, 60000))
        return 4;
    settle(600);
    view.grabWindow().save(QDir(shots).filePath(QStringLiteral("camera_cast_results.png")));
    Json resultList = Json::array();
    for (const QVariant &entry : results) {
        const QVariantMap row = entry.toMap();
        resultList.push_back(Json { { "name", toStdString(row.value("name").toString()) },
            { "message", toStdString(row.value("message").toString()) }, { "success", row.value("success").toBool() } });
    }
    output["results"] = resultList;
    output["resultRows"] = countVisible(view.contentItem(), QStringLiteral("castResultRow"));
    // True only for exactly one visible stop control; none or several give false.
    output["stopShown"] = countVisible(view.contentItem(), QStringLiteral("castStop")) == 1;

    sheet.copyLink();
    output["copied"] = toStdString(QGuiApplication::clipboard()->text());
    // The JSON is the only thing the driver itself writes to standard output; scene errors go to
    // standard error, so a caller can parse the output directly.
    QTextStream(stdout) << dumpJson(output) << "\n";
    return 0;
}
