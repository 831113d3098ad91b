#pragma once

#include <QColor>
#include <QPointF>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

class QPainter;

/**
 * The picture of an empty recordings library: a sleeping, smiling baby's face (cheeks, closed eyes drawn as arcs,
 * a smile that deepens slightly as `progress` goes from 0 to 1) on a rounded blanket over a soft shadow, and three
 * letters "Z", "z", "z" of falling size at the upper right that rise with the progress. Drawn in the colours it is
 * given (the theme's), scaled to fit its box; repaints when the progress or a colour changes.
 */
class SmilingBabyRecordingPainter : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal progress READ progress WRITE setProgress NOTIFY progressChanged)
    Q_PROPERTY(QColor primary READ primary WRITE setPrimary NOTIFY colorsChanged)
    Q_PROPERTY(QColor primaryContainer READ primaryContainer WRITE setPrimaryContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor face READ face WRITE setFace NOTIFY colorsChanged)
    Q_PROPERTY(QColor cheek READ cheek WRITE setCheek NOTIFY colorsChanged)
    Q_PROPERTY(QColor ink READ ink WRITE setInk NOTIFY colorsChanged)

public:
    /// The grid the picture is drawn on, scaled to the item.
    static constexpr qreal kGridWidth = 160;
    static constexpr qreal kGridHeight = 140;

    explicit SmilingBabyRecordingPainter(QQuickItem *parent = nullptr);

    qreal progress() const { return _progress; }
    void setProgress(qreal progress);
    QColor primary() const { return _primary; }
    void setPrimary(const QColor &color) { setColor(_primary, color); }
    QColor primaryContainer() const { return _primaryContainer; }
    void setPrimaryContainer(const QColor &color) { setColor(_primaryContainer, color); }
    QColor face() const { return _face; }
    void setFace(const QColor &color) { setColor(_face, color); }
    QColor cheek() const { return _cheek; }
    void setCheek(const QColor &color) { setColor(_cheek, color); }
    QColor ink() const { return _ink; }
    void setInk(const QColor &color) { setColor(_ink, color); }

    void paint(QPainter *painter) override;

    /// How far below the corners the middle of the smile lies, in grid units: 4 at progress 0, 6 at 1.
    static qreal smileDepth(qreal progress) { return 4 + 2 * progress; }
    /// One letter "Z" of height `size` with its top-left corner at `at`.
    static void _drawZ(QPainter &painter, const QPointF &at, qreal size, const QColor &color);

Q_SIGNALS:
    void progressChanged();
    void colorsChanged();

private:
    void setColor(QColor &field, const QColor &color);
    void paintShadowAndBlanket(QPainter &painter) const;
    void paintFace(QPainter &painter) const;
    void paintSleepLetters(QPainter &painter) const;

    qreal _progress = 0;
    QColor _primary = QColor(0xFF006A60);
    QColor _primaryContainer = QColor(0xFF9EF2E4);
    QColor _face = QColor(0xFFFFFFFF);
    QColor _cheek = QColor(0xFF456179);
    QColor _ink = QColor(0xFF191C1B);
};
