#pragma once

#include <functional>

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "core/app_localizations.h"
#include "models/baby_tracker_entry.h"
#include "platform/file_share.h"

/// What the overview is computed from at each rebuild.
struct TrackerOverviewInputs
{
    QList<BabyTrackerEntry> entries; ///< all of the current child's entries
    bool us = false;
    AppLocalizations texts;
    QDateTime now;
};

/**
 * The tracker's overview of the current child: the period chip and its menu, the summary tiles, the six chart
 * pages and the type chart, as rows that the views lay out without arithmetic (bar heights, value labels and line
 * ranges come ready). Recomputed from its source on every rebuild(), which the screen calls whenever it changes,
 * and whenever the period changes. The period and the page are not stored: a new screen starts at "24h", page 0.
 *
 * A page row: kind ("activity", "line" or "bars"), title, icon, legends, dataKey and the kind's own fields (see
 * the .cpp).
 */
class TrackerOverviewState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("part of the tracker screen")
    Q_PROPERTY(QString selectedPeriod READ selectedPeriod WRITE setSelectedPeriod NOTIFY periodChanged)
    Q_PROPERTY(QString periodLabel READ periodLabel NOTIFY changed)
    Q_PROPERTY(QVariantList periodMenu READ periodMenu NOTIFY changed)
    Q_PROPERTY(int graphPage READ graphPage WRITE setGraphPage NOTIFY graphPageChanged)
    Q_PROPERTY(QVariantList tiles READ tiles NOTIFY changed)
    Q_PROPERTY(QVariantList pages READ pages NOTIFY changed)
    Q_PROPERTY(QVariantList typeRows READ typeRows NOTIFY changed)
    /// Counts the rebuilds: scrolling charts jump to their end at each one.
    Q_PROPERTY(int revision READ revision NOTIFY changed)
    /// Where the chart cards' images go.
    Q_PROPERTY(FileShare *chartShare READ chartShare CONSTANT)

public:
    using Source = std::function<TrackerOverviewInputs()>;

    static constexpr int kPageCount = 6;
    enum Pages { PageCount = kPageCount };
    Q_ENUM(Pages)

    explicit TrackerOverviewState(Source source, QObject *parent = nullptr);

    QString selectedPeriod() const { return _period; }
    /// One of TrackerPeriod::periods(); anything else is ignored.
    void setSelectedPeriod(const QString &period);
    QString periodLabel() const { return _periodLabel; }
    QVariantList periodMenu() const { return _periodMenu; }
    int graphPage() const { return _graphPage; }
    void setGraphPage(int page);
    QVariantList tiles() const { return _tiles; }
    QVariantList pages() const { return _pages; }
    QVariantList typeRows() const { return _typeRows; }

    /// Summary tiles in 6 columns on a screen wider than 720 px, else 2.
    Q_INVOKABLE int tileColumns(double screenWidth) const { return screenWidth > 720 ? 6 : 2; }
    /// A chart's zoom stays within 0.85..3.
    Q_INVOKABLE double clampZoom(double zoom) const;
    /// A line chart's width: the available width, or 54 px per slot when that is more.
    Q_INVOKABLE double lineChartWidth(double available, int slots) const;
    int revision() const { return _revision; }
    FileShare *chartShare() const { return _chartShare; }

public Q_SLOTS:
    void rebuild();

Q_SIGNALS:
    void changed();
    void periodChanged();
    void graphPageChanged();

private:
    Source _source;
    QString _period;
    int _graphPage = 0;
    int _revision = 0;
    FileShare *_chartShare;
    QString _periodLabel;
    QVariantList _periodMenu;
    QVariantList _tiles;
    QVariantList _pages;
    QVariantList _typeRows;
};
