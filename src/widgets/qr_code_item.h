#pragma once

#include <optional>

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include "widgets/pairing_qr_image.h"

/**
 * A QR symbol of `text` filling the item, inside a quiet margin of `margin` logical pixels, dark modules in
 * `color` on a transparent ground. `valid` is false when the text does not fit a symbol at the chosen level; the
 * item then paints nothing.
 */
class QrCodeItem : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY symbolChanged)
    Q_PROPERTY(ErrorCorrection errorCorrection READ errorCorrection WRITE setErrorCorrection NOTIFY symbolChanged)
    Q_PROPERTY(qreal margin READ margin WRITE setMargin NOTIFY appearanceChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY appearanceChanged)
    Q_PROPERTY(bool valid READ valid NOTIFY symbolChanged)

public:
    enum ErrorCorrection { Low, Medium, Quartile, High };
    Q_ENUM(ErrorCorrection)

    explicit QrCodeItem(QQuickItem *parent = nullptr);

    QString text() const { return _text; }
    void setText(const QString &text);
    ErrorCorrection errorCorrection() const { return _level; }
    void setErrorCorrection(ErrorCorrection level);
    qreal margin() const { return _margin; }
    void setMargin(qreal margin);
    QColor color() const { return _color; }
    void setColor(const QColor &color);
    bool valid() const { return _matrix.has_value(); }

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void symbolChanged();
    void appearanceChanged();

private:
    void encode();

    QString _text;
    ErrorCorrection _level = Low;
    qreal _margin = 10;
    QColor _color = Qt::black;
    std::optional<QrMatrix> _matrix;
};
