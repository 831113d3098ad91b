#include "core/display_name.h"

#include <QList>

namespace {

constexpr char16_t kFirstStrongIsolate = 0x2068;
constexpr char16_t kPopDirectionalIsolate = 0x2069;

/// Embeddings, overrides and their pop (U+202A..U+202E), and the isolates (U+2066..U+2069).
bool isDirectionalFormatting(char32_t c)
{
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

/// Characters that break or hide a line: C0 and C1 controls (tabs and line feeds among them), DEL, and the line
/// and paragraph separators.
bool breaksTheLine(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

} // namespace

QString displayName(const QString &name)
{
    QString shown;
    shown.reserve(name.size());
    bool rightToLeft = false;
    bool pendingSpace = false;
    for (const uint code : name.toUcs4()) {
        const char32_t c = code;
        if (isDirectionalFormatting(c))
            continue;
        if (breaksTheLine(c) || QChar::isSpace(c)) {
            pendingSpace = !shown.isEmpty();
            continue;
        }
        if (pendingSpace)
            shown.append(QLatin1Char(' '));
        pendingSpace = false;
        const QChar::Direction direction = QChar::direction(c);
        rightToLeft = rightToLeft || direction == QChar::DirR || direction == QChar::DirAL;
        shown.append(QStringView(QChar::fromUcs4(c)));
    }
    if (rightToLeft)
        return QChar(kFirstStrongIsolate) + shown + QChar(kPopDirectionalIsolate);
    return shown;
}
