#pragma once

#include <optional>

#include <QByteArray>
#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

/**
 * The common part of the two picture editors: the still picture (encoded bytes and aspect) and the pointer gesture
 * on the picture box, told apart into a tap and a drag. A press that moves less than kDragThresholdPx before its
 * release is a tap; otherwise the drag starts at the press point. Positions come in box pixels with the box size
 * and are handed on normalised (0..1 of the box, clamped to its edges).
 */
class PictureEditorState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The common part of the editor states")
    Q_PROPERTY(QByteArray pictureBytes READ pictureBytes WRITE setPictureBytes NOTIFY pictureChanged)
    Q_PROPERTY(double aspect READ aspect WRITE setAspect NOTIFY pictureChanged)

public:
    static constexpr double kDragThresholdPx = 6.0;

    explicit PictureEditorState(QObject *parent = nullptr);

    QByteArray pictureBytes() const { return _pictureBytes; }
    void setPictureBytes(const QByteArray &bytes);
    double aspect() const { return _aspect; }
    void setAspect(double aspect);

    Q_INVOKABLE void pointerPressed(const QPointF &position, const QSizeF &box);
    Q_INVOKABLE void pointerMoved(const QPointF &position, const QSizeF &box);
    Q_INVOKABLE void pointerReleased(const QPointF &position, const QSizeF &box);
    /// The gesture was taken away (the page closed, another handler grabbed the pointer): ends a drag, no tap.
    Q_INVOKABLE void pointerCancelled();

Q_SIGNALS:
    void pictureChanged();

protected:
    virtual void dragStarted(const QPointF &start) = 0;
    virtual void dragUpdated(const QPointF &current) = 0;
    virtual void dragEnded() = 0;
    virtual void tapped(const QPointF &point) = 0;
    /// A drag taken away before its release; by default it ends like a release.
    virtual void dragCancelled() { dragEnded(); }

private:
    QByteArray _pictureBytes;
    double _aspect = 16.0 / 9.0;
    std::optional<QPointF> _pressPx;
    bool _dragging = false;
};
