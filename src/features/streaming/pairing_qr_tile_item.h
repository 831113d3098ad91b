#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

/**
 * A QR code of a text, drawn square module by module in one colour on white, with a quiet margin of `quietModules`
 * around it, at error-correction level L. The code fills the item's width; an empty or too long text draws only the
 * white background.
 */
class PairingQrTileItem : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QColor moduleColor READ moduleColor WRITE setModuleColor NOTIFY moduleColorChanged)
    Q_PROPERTY(int quietModules READ quietModules WRITE setQuietModules NOTIFY quietModulesChanged)
    Q_PROPERTY(bool encoded READ encoded NOTIFY textChanged)

public:
    explicit PairingQrTileItem(QQuickItem *parent = nullptr);

    QString text() const { return _text; }
    void setText(const QString &text);
    QColor moduleColor() const { return _moduleColor; }
    void setModuleColor(const QColor &color);
    int quietModules() const { return _quietModules; }
    void setQuietModules(int modules);
    /// The text fitted in a QR symbol.
    bool encoded() const { return _size > 0; }

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void textChanged();
    void moduleColorChanged();
    void quietModulesChanged();

private:
    void encode();

    QString _text;
    QColor _moduleColor = Qt::black;
    int _quietModules = 2;
    int _size = 0; ///< modules per side, 0 when nothing is encoded
    QByteArray _modules; ///< row by row, 1 = dark
};
