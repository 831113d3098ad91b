#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QQuickPaintedItem>
#include <QSizeF>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "widgets/quality_sample.h"

/// The quality colour of a score: per channel, linearly from red #E53935 at 0 to green #23C483 at 1.
QColor qualityColorForScore(double score);
/// The quality colour of a label, through its score.
QColor qualityColorForLabel(const QString &label);

/**
 * The chart's points in a box of `size`, oldest at the left: value i of n at x = i / (n − 1) × W (x = W when n = 1),
 * y = H − value × H, each score clamped to 0..1. No scores chart the score of "Starting" as one point.
 */
QList<QPointF> qualityChartPoints(const QList<double> &scores, const QSizeF &size);

/**
 * The chart of the quality card: grid lines at a quarter, half and three quarters of the height, a 2-pixel line
 * through the samples and a dot at the right edge for the newest one, in the colour of `label`. Every assignment to
 * `scores` repaints, also when the caller passes the same list again after appending to it.
 */
class QualityHistoryChart : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QList<double> scores READ scores WRITE setScores NOTIFY scoresChanged)
    Q_PROPERTY(QString label READ label WRITE setLabel NOTIFY labelChanged)
    Q_PROPERTY(QColor qualityColor READ qualityColor NOTIFY labelChanged)
    Q_PROPERTY(double inset READ inset CONSTANT)

public:
    /// Room around the chart box inside the item (the chart is W x H, the item W + 2 inset by H + 2 inset).
    static constexpr double kChartInsetPx = 4.0;

    explicit QualityHistoryChart(QQuickItem *parent = nullptr);

    QList<double> scores() const { return _scores; }
    void setScores(const QList<double> &scores);
    QString label() const { return _label; }
    void setLabel(const QString &label);
    QColor qualityColor() const { return qualityColorForLabel(_label); }
    double inset() const { return kChartInsetPx; }

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void scoresChanged();
    void labelChanged();

private:
    QList<double> _scores;
    QString _label;
};
