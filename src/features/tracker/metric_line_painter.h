#pragma once

#include <QColor>
#include <QFont>
#include <QQuickPaintedItem>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "features/tracker/metric_line_layout.h"

/**
 * Paints one tracker line chart over its whole item, as MetricLineLayout places it: grid, the line through the
 * slots that have a value (gaps bridged), dots, and the axis and slot labels. Buckets come as the overview's rows
 * (label, primary: a number or undefined).
 */
class MetricLinePainter : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList buckets READ buckets WRITE setBuckets NOTIFY changed)
    Q_PROPERTY(double low READ low WRITE setLow NOTIFY changed)
    Q_PROPERTY(double high READ high WRITE setHigh NOTIFY changed)
    Q_PROPERTY(QColor lineColor MEMBER _lineColor WRITE setLineColor NOTIFY changed)
    Q_PROPERTY(QColor gridColor MEMBER _gridColor WRITE setGridColor NOTIFY changed)
    Q_PROPERTY(QColor textColor MEMBER _textColor WRITE setTextColor NOTIFY changed)
    Q_PROPERTY(QString unit MEMBER _unit WRITE setUnit NOTIFY changed)
    /// The x on the chart of its view's left edge (the scroll position): the axis labels stay there.
    Q_PROPERTY(double axisLeft MEMBER _axisLeft WRITE setAxisLeft NOTIFY changed)
    /// What the plot passes under while the axis labels stay at the view's edge: the card's colour.
    Q_PROPERTY(QColor backdropColor MEMBER _backdropColor WRITE setBackdropColor NOTIFY changed)

public:
    static constexpr double kGridOpacity = 0.72;

    explicit MetricLinePainter(QQuickItem *parent = nullptr);

    QVariantList buckets() const { return _rows; }
    void setBuckets(const QVariantList &rows);
    double low() const { return _low; }
    void setLow(double value);
    double high() const { return _high; }
    void setHigh(double value);
    void setLineColor(const QColor &color);
    void setGridColor(const QColor &color);
    void setTextColor(const QColor &color);
    void setUnit(const QString &unit);
    void setAxisLeft(double x);
    void setBackdropColor(const QColor &color);

    /// The labels' font: 10 px, bold.
    static QFont labelFont();

    /// The layout of the current inputs on the item's size (what paint() draws).
    MetricLineLayout layout() const;
    /// The rows as series buckets.
    static QList<TrackerMetricBucket> bucketsOf(const QVariantList &rows);

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void changed();

private:
    template<typename T>
    void assign(T &member, const T &value);
    static void _drawText(QPainter *painter, const MetricLineLayout::Label &label, const QColor &color);

    QVariantList _rows;
    QList<TrackerMetricBucket> _buckets;
    double _low = 0;
    double _high = 1;
    QColor _lineColor;
    QColor _gridColor;
    QColor _textColor;
    QString _unit;
    double _axisLeft = 0;
    QColor _backdropColor;
};
