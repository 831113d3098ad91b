/*
 * Draws the line chart as a painted QML item. The setters store the inputs, request a repaint and
 * emit changed; paint then asks layout for the geometry at the current size and draws from back to
 * front: grid, line and dots, slot labels, backdrop, axis labels. The geometry is computed anew on
 * each call, so there is no cached copy to keep in step with the inputs.
 */
#include "features/tracker/metric_line_painter.h"

#include <algorithm>

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QVariantMap>

namespace {

constexpr double kLineWidthPx = 3;
constexpr double kDotRadiusPx = 4.5;
constexpr double kDotCentreRadiusPx = 2.2;
constexpr double kSingleDotRadiusPx = 5;
constexpr int kLabelPixelSize = 10;

} // namespace

MetricLinePainter::MetricLinePainter(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

// Shared by the setters of single values: an equal value neither repaints nor signals. Doubles are
// compared exactly, so the smallest difference counts as a change.
template<typename T>
void MetricLinePainter::assign(T &member, const T &value)
{
    if (member == value)
        return;
    member = value;
    update();
    Q_EMIT changed();
}

void MetricLinePainter::setBuckets(const QVariantList &rows)
{
    // A new list is a new series, even when it compares equal: repaint.
    _rows = rows;
    // Converted once here, so that paint does not have to unpack variants each time.
    _buckets = bucketsOf(rows);
    update();
    Q_EMIT changed();
}

void MetricLinePainter::setLow(double value) { assign(_low, value); }
void MetricLinePainter::setHigh(double value) { assign(_high, value); }
void MetricLinePainter::setLineColor(const QColor &color) { assign(_lineColor, color); }
void MetricLinePainter::setGridColor(const QColor &color) { assign(_gridColor, color); }
void MetricLinePainter::setTextColor(const QColor &color) { assign(_textColor, color); }
void MetricLinePainter::setUnit(const QString &unit) { assign(_unit, unit); }
void MetricLinePainter::setAxisLeft(double x) { assign(_axisLeft, x); }
void MetricLinePainter::setBackdropColor(const QColor &color) { assign(_backdropColor, color); }

// layout measures the axis labels with this font and _drawText draws with it; if the two differed,
// the axis boxes would no longer fit their text.
QFont MetricLinePainter::labelFont()
{
    QFont font = QGuiApplication::font();
    font.setPixelSize(kLabelPixelSize);
    font.setWeight(QFont::Bold);
    return font;
}

QList<TrackerMetricBucket> MetricLinePainter::bucketsOf(const QVariantList &rows)
{
    QList<TrackerMetricBucket> buckets;
    buckets.reserve(rows.size());
    for (const QVariant &row : rows) {
        const QVariantMap map = row.toMap();
        const QVariant primary = map.value(QStringLiteral("primary"));
        // Only label and primary are read from a row; the layout uses no other field of a bucket.
        TrackerMetricBucket bucket { map.value(QStringLiteral("label")).toString(), std::nullopt, std::nullopt };
        if (primary.isValid() && !primary.isNull())
            bucket.primary = primary.toDouble();
        buckets.append(bucket);
    }
    return buckets;
}

MetricLineLayout MetricLinePainter::layout() const
{
    const QFontMetricsF metrics(labelFont());
    // Either label can be the wider one, for example a low of -1.7 beside a high of 2.3. Measuring
    // the output of _formatValue, which compute also uses, ensures that the measured text is the
    // drawn one.
    const double axisTextWidth = std::max(metrics.horizontalAdvance(MetricLineLayout::_formatValue(_high, _unit)),
        metrics.horizontalAdvance(MetricLineLayout::_formatValue(_low, _unit)));
    return MetricLineLayout::compute(_buckets, _low, _high, width(), height(), _unit, axisTextWidth, _axisLeft);
}

void MetricLinePainter::paint(QPainter *painter)
{
    if (width() <= 0 || height() <= 0)
        return;
    const MetricLineLayout geometry = layout();
    painter->setRenderHint(QPainter::Antialiasing);

    QColor grid = _gridColor;
    // Scales the colour's own alpha instead of replacing it, so a half-transparent grid colour
    // stays half as strong as an opaque one.
    grid.setAlphaF(grid.alphaF() * kGridOpacity);
    painter->setPen(QPen(grid, 1));
    for (double y : geometry.gridY)
        painter->drawLine(QPointF(geometry.gridLeft, y), QPointF(geometry.gridRight, y));

    painter->setPen(Qt::NoPen);
    // Points are counted, not slots: ten buckets with one value give a single, slightly larger
    // dot, and with no values only the grid and the labels appear.
    if (geometry.points.size() == 1) {
        painter->setBrush(_lineColor);
        painter->drawEllipse(geometry.points.first(), kSingleDotRadiusPx, kSingleDotRadiusPx);
    } else if (geometry.points.size() > 1) {
        painter->setPen(QPen(_lineColor, kLineWidthPx, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter->setBrush(Qt::NoBrush);
        // Neighbouring points are joined directly, so a straight line bridges a slot without a
        // value.
        painter->drawPolyline(geometry.points.constData(), int(geometry.points.size()));
        // The wide line pen would otherwise outline each dot and enlarge it.
        painter->setPen(Qt::NoPen);
        for (const QPointF &point : geometry.points) {
            painter->setBrush(_lineColor);
            painter->drawEllipse(point, kDotRadiusPx, kDotRadiusPx);
            // The white centre leaves a ring 2.3 pixels wide (4.5 less 2.2) in the line colour.
            painter->setBrush(Qt::white);
            painter->drawEllipse(point, kDotCentreRadiusPx, kDotCentreRadiusPx);
        }
    }

    // The slot labels first: the axis labels and their backdrop lie above whatever scrolls under them.
    for (qsizetype i = 2; i < geometry.labels.size(); ++i)
        _drawText(painter, geometry.labels[i], _textColor);
    if (!geometry.axisBackdrop.isEmpty())
        painter->fillRect(geometry.axisBackdrop, _backdropColor);
    for (qsizetype i = 0; i < std::min<qsizetype>(2, geometry.labels.size()); ++i)
        _drawText(painter, geometry.labels[i], _textColor);
}

void MetricLinePainter::_drawText(QPainter *painter, const MetricLineLayout::Label &label, const QColor &color)
{
    // Font and pen are set for each label because the dots leave the painter without a pen, and
    // text would not show.
    painter->setFont(labelFont());
    painter->setPen(color);
    // Axis labels end next to the plot; slot labels are centred under their point.
    const int alignment = (label.rightAligned ? Qt::AlignRight : Qt::AlignHCenter) | Qt::AlignTop;
    // Cut at the box (QPainter clips to the rectangle unless told otherwise).
    painter->drawText(label.box, alignment | Qt::TextSingleLine, label.text);
}
