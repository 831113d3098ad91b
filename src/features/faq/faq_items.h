#pragma once

#include <QList>
#include <QString>

#include "core/app_localizations.h"

/// One question of the FAQ, its texts already in the interface language.
struct FaqItem
{
    QString category;
    QString question;
    QString answer;
};

namespace FaqItems {

/// The questions in their fixed order (not grouped by category).
QList<FaqItem> all(const AppLocalizations &texts);

/// What a search text looks for: trimmed and in lower case; empty finds everything.
QString query(const QString &searchText);

/// Whether category, question and answer, joined by single blanks and in lower case, hold `query` (as query()
/// makes it). The blanks let a query run from one field into the next.
bool matches(const FaqItem &item, const QString &query);

} // namespace FaqItems
