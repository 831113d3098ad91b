/*
 * Shows the statistics view in a real window and compares the texts on screen with the model's
 * numbers. show() builds a one-element QML scene around a StreamStatisticsModel and waits until
 * the window is exposed; textsNamed() then reads labels or values back through the visual tree.
 * The same window is kept while the model gets a new snapshot, so the second comparison proves
 * that the bindings update. save() grabs the current window and needs a successful show() before
 * it.
 */
#include <QtTest>

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtQml/qqmlextensionplugin.h>

#include "features/streaming/status/stream_statistics_model.h"

// Refers to the statically linked QML plugin so that the linker keeps it; without this the import
// of Velmora.Features in show() would find no module.
Q_IMPORT_QML_PLUGIN(Velmora_FeaturesPlugin)

namespace {

// Delegates belong to the view's visual tree, not to its QObject children.
void collect(QQuickItem *item, const QString &name, QList<QQuickItem *> &found)
{
    for (QQuickItem *child : item->childItems()) {
        if (child->objectName() == name && child->isVisible())
            found.append(child);
        // Matches can sit at any depth, so the search goes on below every child, even a matching
        // one. Items under a hidden parent also report isVisible() as false and stay out.
        collect(child, name, found);
    }
}

// The shown texts of one kind (label or value), top row first.
QStringList textsNamed(QQuickItem *root, const char *name)
{
    QList<QQuickItem *> items;
    collect(root, QString::fromLatin1(name), items);
    // The collecting order follows the item tree, not the screen. Each y is relative to its own
    // parent, so both are mapped to root before they are compared.
    std::sort(items.begin(), items.end(),
        [root](QQuickItem *a, QQuickItem *b) { return a->mapToItem(root, {}).y() < b->mapToItem(root, {}).y(); });
    QStringList texts;
    for (QQuickItem *item : items)
        texts.append(item->property("text").toString());
    return texts;
}

} // namespace

class TestStreamStatisticsView : public QObject
{
    Q_OBJECT

private:
    // Members are destroyed in reverse order, so the item goes before the view whose engine
    // created it. show() keeps the same order when it replaces them.
    std::unique_ptr<QQuickView> _view;
    std::unique_ptr<QQuickItem> _item;

    QQuickItem *show(StreamStatisticsModel *statistics, const QSize &size)
    {
        _item.reset();
        _view = std::make_unique<QQuickView>();
        _view->engine()->addImportPath(QStringLiteral("qrc:/"));
        _view->setColor(QColor(0xFF, 0xFB, 0xF5));
        _view->resize(size);
        QQmlComponent component(_view->engine());
        component.setData("import Velmora.Features\nStreamStatisticsView {}\n", QUrl(QStringLiteral("qrc:/test/Scene.qml")));
        if (component.isError()) {
            qWarning() << component.errors();
            return nullptr;
        }
        _item.reset(qobject_cast<QQuickItem *>(
            component.createWithInitialProperties({ { QStringLiteral("statistics"), QVariant::fromValue(statistics) } })));
        if (!_item) {
            qWarning() << component.errors();
            return nullptr;
        }
        // This sets the visual parent only; _item still owns the object.
        _item->setParentItem(_view->contentItem());
        _item->setSize(size);
        _view->show();
        if (!QTest::qWaitForWindowExposed(_view.get()))
            return nullptr;
        return _item.get();
    }

    void save(const QString &name)
    {
        _view->update();
        QTest::qWait(50);
        const QImage image = _view->grabWindow();
        QVERIFY(!image.isNull());
        // The grab is checked even when no folder is given; only writing the picture depends on
        // the variable.
        const QString dir = qEnvironmentVariable("VELMORA_SCREENSHOT_DIR");
        if (dir.isEmpty())
            return;
        QDir().mkpath(dir);
        QVERIFY(image.save(QDir(dir).filePath(name + QStringLiteral(".png"))));
    }

private Q_SLOTS:
    /// Nine rows in three groups; the starting snapshot shows zero bytes, and every new snapshot redraws them.
    void rowsFollowTheSnapshot()
    {
        StreamStatisticsModel statistics;
        QQuickItem *view = show(&statistics, QSize(400, 620));
        QVERIFY(view);
        QCOMPARE(textsNamed(view, "statLabel"),
            QStringList({ "Audio bitrate", "Video bitrate", "Total bitrate", "Audio data/min", "Video data/min",
                "Total data/min", "Audio data/hour", "Video data/hour", "Total data/hour" }));
        QCOMPARE(textsNamed(view, "statValue"),
            QStringList({ "0 B/s", "0 B/s", "0 B/s", "0 B/min", "0 B/min", "0 B/min", "0 B/hour", "0 B/hour",
                "0 B/hour" }));
        save(QStringLiteral("statistics_start"));

        statistics.setStatistics({ 64.0, 800.0 });
        // The inputs act as kilobits of 1000 bits, the output units as steps of 1024: 64 * 1000 /
        // 8 = 8000 B/s, and 8000 / 1024 = 7.81 KB/s. Per minute that is 480000 bytes, or 469 KB;
        // per hour 28.8 million bytes, or 27.5 MB. Three significant digits are shown. The total
        // is summed before rounding: 108000 / 1024 gives 105 KB/s.
        QTRY_COMPARE(textsNamed(view, "statValue"),
            QStringList({ "7.81 KB/s", "97.7 KB/s", "105 KB/s", "469 KB/min", "5.72 MB/min", "6.18 MB/min",
                "27.5 MB/hour", "343 MB/hour", "371 MB/hour" }));
        save(QStringLiteral("statistics_64_800"));
    }
};

QTEST_MAIN(TestStreamStatisticsView)
#include "tst_stream_statistics_view.moc"
