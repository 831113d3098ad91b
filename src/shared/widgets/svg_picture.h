#pragma once

#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

/**
 * An SVG drawn to fit its box (contain, centred), optionally clipped to a rounded square and optionally tinted
 * with one colour (icons are drawn in black and tinted here). Painted on the CPU, so it looks the same with the
 * software renderer the tests use.
 */
class SvgPicture : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY appearanceChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY appearanceChanged)
    Q_PROPERTY(qreal cornerRadius READ cornerRadius WRITE setCornerRadius NOTIFY appearanceChanged)

public:
    explicit SvgPicture(QQuickItem *parent = nullptr);

    /// A resource path such as ":/assets/icons/heart.svg".
    const QString &source() const { return _source; }
    void setSource(const QString &source);
    /// Transparent (the default) keeps the picture's own colours.
    QColor color() const { return _color; }
    void setColor(const QColor &color);
    qreal cornerRadius() const { return _cornerRadius; }
    void setCornerRadius(qreal radius);

    void paint(QPainter *painter) override;

    /// The picture as drawn into `size` device pixels.
    static QImage render(const QString &source, QSize size, const QColor &tint, qreal cornerRadius);

Q_SIGNALS:
    void appearanceChanged();

private:
    QString _source;
    QColor _color = Qt::transparent;
    qreal _cornerRadius = 0;
};
