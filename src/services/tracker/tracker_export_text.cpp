/*
 * Produces the strings of the export from entries, numbers and times. Dates, days and clock times
 * are taken in local time, and numbers and full times each pass through one function, so the CSV,
 * the day log and the JSON write them alike. The functions depend on their arguments and the local
 * time zone, and either return new text or append to the string they are given.
 */
#include "services/tracker/tracker_export_text.h"

#include <charconv>
#include <cmath>

#include <QRegularExpression>
#include <QStringList>

namespace TrackerExportText {

namespace {

// Pads to at least two places: 7 gives "07" and 12 stays "12".
QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

QString flag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString optionalTime(const std::optional<Timestamp> &time)
{
    return time ? _timeText(*time) : QString();
}

// An absent value gives an empty cell, which keeps it apart from a recorded zero, written "0.0".
QString optionalNumber(const std::optional<double> &value)
{
    return value ? _numberText(*value) : QString();
}

// The control characters below 32 include tab and line breaks, so _safeSegment has already turned
// those into "_" when its white space pass runs.
bool isReserved(QChar c)
{
    return c.unicode() < 32 || QStringView(u"<>:\"/\\|?*").contains(c);
}

void appendLine(QString &out, const QString &line)
{
    out += line;
    out += QLatin1Char('\n');
}

// Writes a title line, the lines that belong to the entry's type, then the note and the photo
// count where there are any. A type without a branch of its own gets just the shared lines.
void appendEntryLines(QString &out, const BabyTrackerEntry &entry)
{
    appendLine(out, _timeStamp(entry.createdAt()) + QStringLiteral(" - ") + entry.type());
    const QString &type = entry.type();
    if (type == QLatin1String("sleep")) {
        // A sleep entry keeps both lines even when a time is absent, with "-" in its place,
        // whereas an absent number in the branches below drops its whole line.
        appendLine(out, QStringLiteral("  start: ") + (entry.sleepStartAt() ? _timeText(*entry.sleepStartAt()) : QStringLiteral("-")));
        appendLine(out, QStringLiteral("  end: ") + (entry.sleepEndAt() ? _timeText(*entry.sleepEndAt()) : QStringLiteral("-")));
    } else if (type == QLatin1String("feeding")) {
        appendLine(out, QStringLiteral("  food: ") + entry.feedingType());
        if (entry.milkMl())
            appendLine(out, QStringLiteral("  ml: ") + _numberText(*entry.milkMl()));
    } else if (type == QLatin1String("diaper")) {
        appendLine(out, QStringLiteral("  pee: ") + flag(entry.diaperWet()));
        appendLine(out, QStringLiteral("  poop: ") + flag(entry.diaperDirty()));
    } else if (type == QLatin1String("growth")) {
        if (entry.weightKg())
            appendLine(out, QStringLiteral("  weightKg: ") + _numberText(*entry.weightKg()));
        if (entry.heightCm())
            appendLine(out, QStringLiteral("  heightCm: ") + _numberText(*entry.heightCm()));
    } else if (type == QLatin1String("temperature") && entry.temperatureC()) {
        appendLine(out, QStringLiteral("  temperatureC: ") + _numberText(*entry.temperatureC()));
    }
    if (!entry.note().isEmpty())
        appendLine(out, QStringLiteral("  note: ") + entry.note());
    if (!entry.imagePaths().isEmpty())
        appendLine(out, QStringLiteral("  photos: ") + QString::number(entry.imagePaths().size()));
    // The last line has already ended, so this break makes the empty line that closes the block.
    out += QLatin1Char('\n');
}

} // namespace

QString _numberText(double value)
{
    // Fixed notation, never an exponent: spreadsheets and scripts that read the export take "1e-04" for text.
    // to_chars gives the fewest digits that read back as the same double in the format asked for: at most 309
    // integer digits (the largest double) or 325 characters (the smallest, 0.000...5).
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    // to_chars writes no terminating zero, so the length has to come from the end pointer it
    // returns.
    QString text = QString::fromLatin1(buffer, result.ptr - buffer);
    // 3 comes out as "3" and becomes "3.0", while 3.5 already has its point. Infinity and
    // not-a-number have no point either; the finite check keeps ".0" off them.
    if (std::isfinite(value) && !text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

QString _timeText(const Timestamp &time)
{
    return time.toLocal().toIsoString();
}

QString _safeSegment(const QString &text)
{
    QString safe;
    safe.reserve(text.size());
    for (const QChar c : text)
        safe += isReserved(c) ? QChar(u'_') : c;
    static const QRegularExpression whiteRun(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression underscoreRun(QStringLiteral("_+"));
    // White space goes first, because it can create new runs of underscores for the second pass to
    // collapse: "a / b" is "a _ b" after the loop above, then "a___b", then "a_b".
    safe.replace(whiteRun, QStringLiteral("_"));
    safe.replace(underscoreRun, QStringLiteral("_"));
    safe = safe.trimmed();
    return safe.isEmpty() ? QStringLiteral("export") : safe;
}

QString _dateStamp(const QDate &date)
{
    return QString::number(date.year()) + QLatin1Char('-') + twoDigits(date.month()) + QLatin1Char('-')
        + twoDigits(date.day());
}

// Serves both as the key for grouping and as the name of the day's folder. The date is taken after
// the conversion to local time, so 23:30 UTC falls on the next day in a zone one hour ahead.
QString _dayOf(const Timestamp &time)
{
    return _dateStamp(time.toDateTime().toLocalTime().date());
}

// Dashes replace the colons of a clock time, since Windows file names cannot hold a colon.
// Fractions of a second are dropped, so entries within the same second share a stamp.
QString _timeStamp(const Timestamp &time)
{
    const QTime local = time.toDateTime().toLocalTime().time();
    return twoDigits(local.hour()) + QLatin1Char('-') + twoDigits(local.minute()) + QLatin1Char('-')
        + twoDigits(local.second());
}

// The text say "hi" becomes "say ""hi""". Commas and line breaks stay inside the quotes unchanged,
// so one record can span several lines of the file.
QString _csvCell(const QString &text)
{
    QString cell = text;
    cell.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + cell + QLatin1Char('"');
}

QString _csvForEntries(const QList<BabyTrackerEntry> &entries)
{
    // The order must match the cells of the rows below. Nothing checks this, so a new column has
    // to go in at the same position in both lists.
    static const QStringList header {
        QStringLiteral("id"), QStringLiteral("childId"), QStringLiteral("type"), QStringLiteral("createdAt"),
        QStringLiteral("note"), QStringLiteral("sleepStartAt"), QStringLiteral("sleepEndAt"),
        QStringLiteral("feedingType"), QStringLiteral("milkMl"), QStringLiteral("diaperWet"),
        QStringLiteral("diaperDirty"), QStringLiteral("weightKg"), QStringLiteral("heightCm"),
        QStringLiteral("temperatureC"), QStringLiteral("imageCount"),
    };
    QStringList rows;
    rows.reserve(entries.size() + 1);
    const auto row = [](const QStringList &cells) {
        QStringList quoted;
        for (const QString &cell : cells)
            quoted << _csvCell(cell);
        return quoted.join(QLatin1Char(','));
    };
    rows << row(header);
    for (const BabyTrackerEntry &entry : entries) {
        // Each row has all 15 cells whatever the entry's type, which keeps the columns aligned.
        // Absent times and numbers are empty, and the two diaper flags read "true" or "false" for
        // other types too.
        rows << row({
            entry.id(), entry.childId(), entry.type(), _timeText(entry.createdAt()), entry.note(),
            optionalTime(entry.sleepStartAt()), optionalTime(entry.sleepEndAt()), entry.feedingType(),
            optionalNumber(entry.milkMl()), flag(entry.diaperWet()), flag(entry.diaperDirty()),
            optionalNumber(entry.weightKg()), optionalNumber(entry.heightCm()), optionalNumber(entry.temperatureC()),
            QString::number(entry.imagePaths().size()),
        });
    }
    return rows.join(QLatin1Char('\n'));
}

QString _textForEntries(const QList<BabyTrackerEntry> &entries)
{
    QString out;
    for (const BabyTrackerEntry &entry : entries)
        appendEntryLines(out, entry);
    return out;
}

QString _missingPhotoText(const QString &path)
{
    return QStringLiteral("Photo could not be found at export time:\n") + path + QLatin1Char('\n');
}

} // namespace TrackerExportText
