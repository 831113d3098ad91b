#pragma once

#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

/// Where the parts of a brand mark of side `size` go, in the mark's own coordinates (0,0 to size,size).
struct BrandMarkGeometry
{
    QRectF picture;       ///< the logo, clipped to pictureRadius
    qreal pictureRadius;  ///< 0.22 of the side
    qreal frameRadius;    ///< 0.24 of the side; also the shadow's outline
    qreal shadowOffsetY;  ///< 0.1 of the side, downwards
    qreal shadowBlur;     ///< blur radius, 0.28 of the side
    qreal shadowMargin;   ///< how far the shadow reaches past the mark on any side

    static BrandMarkGeometry forSize(qreal size, bool withFrame);
};

/**
 * Paints the product logo: the picture clipped to a rounded square, optionally inside a gradient frame, optionally
 * over a soft shadow. The item is larger than the mark by the shadow margin on every side (BrandMark.qml places
 * it so that the mark itself fills the view). Painted on the CPU, so the shadow looks the same with the software
 * renderer the tests use.
 */
class BrandMarkPainter : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal markSize READ markSize WRITE setMarkSize NOTIFY appearanceChanged)
    Q_PROPERTY(bool withShadow READ withShadow WRITE setWithShadow NOTIFY appearanceChanged)
    Q_PROPERTY(bool withFrame READ withFrame WRITE setWithFrame NOTIFY appearanceChanged)
    Q_PROPERTY(QColor primary READ primary WRITE setPrimary NOTIFY appearanceChanged)
    Q_PROPERTY(QColor primaryContainer READ primaryContainer WRITE setPrimaryContainer NOTIFY appearanceChanged)
    Q_PROPERTY(qreal margin READ margin NOTIFY appearanceChanged)

public:
    static constexpr const char *kLogoSource = ":/assets/brand/tavrin_logo.svg";

    explicit BrandMarkPainter(QQuickItem *parent = nullptr);

    qreal markSize() const { return _markSize; }
    void setMarkSize(qreal size);
    bool withShadow() const { return _withShadow; }
    void setWithShadow(bool on);
    bool withFrame() const { return _withFrame; }
    void setWithFrame(bool on);
    QColor primary() const { return _primary; }
    void setPrimary(const QColor &color);
    QColor primaryContainer() const { return _primaryContainer; }
    void setPrimaryContainer(const QColor &color);
    /// The shadow margin around the mark (0 without a shadow).
    qreal margin() const;

    void paint(QPainter *painter) override;

    /// The whole mark (with its margin) drawn at `ratio` device pixels per logical pixel.
    QImage renderMark(qreal ratio) const;

Q_SIGNALS:
    void appearanceChanged();

private:
    void paintShadow(QPainter &painter, const BrandMarkGeometry &geometry, qreal ratio) const;
    void paintFrame(QPainter &painter) const;

    qreal _markSize = 58;
    bool _withShadow = false;
    bool _withFrame = false;
    QColor _primary = QColor(0xFF006A60);
    QColor _primaryContainer = QColor(0xFF9EF2E4);
};
