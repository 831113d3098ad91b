#pragma once

// Finds the texts a person would see cut on a screen: elided, or without wrapping wider than their own box.
#include <QQuickItem>
#include <QString>
#include <QStringList>

namespace CutTexts {

/// Where a text sits, for a failure message: its own object name or the nearest named ancestor's.
inline QString placeOf(const QQuickItem *item)
{
    for (const QQuickItem *at = item; at; at = at->parentItem()) {
        if (!at->objectName().isEmpty())
            return at->objectName();
    }
    return QStringLiteral("?");
}

/// Every text on screen under `from` that is cut: elided (Text.truncated) or, without wrapping, wider than its
/// own box (its implicit width over its width), unless the view marks it with `elisionAllowed`. Each is told as
/// its place, its text and its widths.
inline void collect(const QQuickItem *from, QStringList &cut)
{
    for (const QQuickItem *child : from->childItems()) {
        if (!child->isVisible() || child->opacity() <= 0)
            continue;
        if (child->inherits("QQuickText") && !child->property("elisionAllowed").toBool()) {
            const QString text = child->property("text").toString();
            const bool wraps = child->property("wrapMode").toInt() != 0;
            const qreal implicitWidth = child->implicitWidth();
            const bool truncated = child->property("truncated").toBool();
            if (!text.trimmed().isEmpty() && (truncated || (!wraps && implicitWidth > child->width() + 1))) {
                cut << QStringLiteral("%1: \"%2\" (%3 of %4 px%5)")
                           .arg(placeOf(child), text.left(60))
                           .arg(qRound(child->width()))
                           .arg(qRound(implicitWidth))
                           .arg(truncated ? QStringLiteral(", elided") : QString());
            }
        }
        collect(child, cut);
    }
}

/// The cut texts under `from`, each prefixed with `where`.
inline QStringList under(const QString &where, const QQuickItem *from)
{
    QStringList here;
    collect(from, here);
    for (QString &text : here)
        text.prepend(where + QStringLiteral(" | "));
    return here;
}

} // namespace CutTexts
