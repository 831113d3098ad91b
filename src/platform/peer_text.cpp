#include "platform/peer_text.h"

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

} // namespace

QString PeerText::clean(const QString &text)
{
    QString kept = withoutControls(text).trimmed();
    if (kept.size() > kMaxChars) {
        qsizetype end = kMaxChars;
        if (kept.at(end - 1).isHighSurrogate())
            --end;
        kept.truncate(end);
    }
    return kept;
}

std::optional<QString> PeerText::clientId(const QString &text)
{
    if (text.size() > kMaxChars)
        return std::nullopt;
    return withoutControls(text);
}
