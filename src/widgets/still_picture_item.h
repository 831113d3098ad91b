#pragma once

#include <QByteArray>
#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

/// An encoded still picture (PNG or any format Qt reads) stretched to fill the item exactly, with rounded corners;
/// or, with `fitInside`, scaled to fit inside the item and centred. Bytes that do not decode keep the picture
/// shown before (a picture changes only once the next one is decoded); empty bytes clear it.
class StillPictureItem : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QByteArray bytes READ bytes WRITE setBytes NOTIFY bytesChanged)
    Q_PROPERTY(double radius READ radius WRITE setRadius NOTIFY radiusChanged)
    Q_PROPERTY(bool fitInside READ fitInside WRITE setFitInside NOTIFY fitInsideChanged)
    Q_PROPERTY(bool hasPicture READ hasPicture NOTIFY bytesChanged)

public:
    explicit StillPictureItem(QQuickItem *parent = nullptr);

    QByteArray bytes() const { return _bytes; }
    void setBytes(const QByteArray &bytes);
    double radius() const { return _radius; }
    void setRadius(double radius);
    bool fitInside() const { return _fitInside; }
    void setFitInside(bool fit);
    bool hasPicture() const { return !_image.isNull(); }

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void bytesChanged();
    void radiusChanged();
    void fitInsideChanged();

private:
    QByteArray _bytes;
    QImage _image;
    double _radius = 0;
    bool _fitInside = false;
};
