#include "platform/peer_text.h"

#include <algorithm>

namespace {

bool isForbidden(QChar c)
{
    switch (c.category()) {
    case QChar::Other_Control:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

QString withoutControls(const QString &text)
{
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text) {
        if (!isForbidden(c))
            kept.append(c);
    }
    return kept;
}

void cutTo(QString &text, qsizetype maxChars)
{
    if (text.size() <= maxChars)
        return;
    qsizetype end = maxChars;
    if (end > 0 && text.at(end - 1).isHighSurrogate())
        --end;
    text.truncate(end);
}

/// Embeddings, overrides and their pop (U+202A..U+202E), the isolates (U+2066..U+2069) and the marks (U+200E, U+200F,
/// U+061C) that a text can use to reorder what is shown around it.
bool isDirectionalFormatting(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069) || u == 0x200E || u == 0x200F || u == 0x061C;
}

} // namespace

QString PeerText::clean(const QString &text)
{
    QString kept = withoutControls(text).trimmed();
    cutTo(kept, kMaxChars);
    return kept;
}

QString PeerText::oneLine(const QString &text, qsizetype maxChars)
{
    QString kept;
    // Nothing past the limit is looked at: a megabyte of text costs no more than the cut does.
    kept.reserve(std::min(text.size(), maxChars + 1));
    bool pendingSpace = false;
    for (const QChar c : text) {
        if (kept.size() > maxChars)
            break;
        if (isDirectionalFormatting(c))
            continue;
        if (isForbidden(c) || c.isSpace()) {
            pendingSpace = !kept.isEmpty();
            continue;
        }
        if (pendingSpace)
            kept.append(QLatin1Char(' '));
        pendingSpace = false;
        kept.append(c);
    }
    cutTo(kept, maxChars);
    return kept.trimmed();
}

std::optional<QString> PeerText::clientId(const QString &text)
{
    if (text.size() > kMaxChars)
        return std::nullopt;
    return withoutControls(text);
}
