#include "widgets/quality_history_chart.h"

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr QColor kFailedRed(0xE5, 0x39, 0x35);
constexpr QColor kGoodGreen(0x23, 0xC4, 0x83);
constexpr double kLineWidthPx = 2.0;
constexpr double kDotRadiusPx = 3.0;
constexpr double kGridOpacity = 0.13;

int mixChannel(int from, int to, double t)
{
    return int(std::lround(from + (to - from) * t));
}

} // namespace

QColor qualityColorForScore(double score)
{
    const double t = std::isnan(score) ? 0.0 : std::clamp(score, 0.0, 1.0);
    return QColor(mixChannel(kFailedRed.red(), kGoodGreen.red(), t),
                  mixChannel(kFailedRed.green(), kGoodGreen.green(), t),
                  mixChannel(kFailedRed.blue(), kGoodGreen.blue(), t));
}

QColor qualityColorForLabel(const QString &label)
{
    return qualityColorForScore(qualityScoreForLabel(label));
}

QList<QPointF> qualityChartPoints(const QList<double> &scores, const QSizeF &size)
{
    QList<double> values;
    values.reserve(scores.size());
    for (double score : scores)
        values.append(std::isnan(score) ? 0.0 : std::clamp(score, 0.0, 1.0));
    if (values.isEmpty())
        values.append(qualityScoreForLabel(QStringLiteral("Starting")));

    const double w = size.width();
    const double h = size.height();
    const qsizetype n = values.size();
    QList<QPointF> points;
    points.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        const double x = n == 1 ? w : double(i) / double(n - 1) * w;
        points.append(QPointF(x, h - values[i] * h));
    }
    return points;
}

QualityHistoryChart::QualityHistoryChart(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void QualityHistoryChart::setScores(const QList<double> &scores)
{
    // Compared by value: a history that gained a point differs from the one drawn, and the same history given
    // again (its binding re-read on any change of the screen) repaints nothing.
    if (_scores == scores)
        return;
    _scores = scores;
    update();
    Q_EMIT scoresChanged();
}

void QualityHistoryChart::setLabel(const QString &label)
{
    if (_label == label)
        return;
    _label = label;
    update();
    Q_EMIT labelChanged();
}

void QualityHistoryChart::paint(QPainter *painter)
{
    // The item is larger than the chart by kChartInsetPx on every side, so that the end dot and the line's round
    // caps at the edges are not cut off.
    const QSizeF box(width() - 2 * kChartInsetPx, height() - 2 * kChartInsetPx);
    if (box.width() <= 0 || box.height() <= 0)
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    painter->translate(kChartInsetPx, kChartInsetPx);

    QColor grid(Qt::white);
    grid.setAlphaF(kGridOpacity);
    painter->setPen(QPen(grid, 1.0));
    for (double fraction : { 0.25, 0.5, 0.75 })
        painter->drawLine(QPointF(0, box.height() * fraction), QPointF(box.width(), box.height() * fraction));

    const QColor color = qualityColor();
    const QList<QPointF> points = qualityChartPoints(_scores, box);
    if (points.size() > 1) {
        painter->setPen(QPen(color, kLineWidthPx, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter->drawPolyline(points.constData(), int(points.size()));
    }
    painter->setPen(Qt::NoPen);
    painter->setBrush(color);
    painter->drawEllipse(QPointF(box.width(), points.last().y()), kDotRadiusPx, kDotRadiusPx);
}
