/*
 * Keeps the FAQ items and, in parallel, one flag per item telling whether it matches the search. A
 * new texts object or a language change rebuilds the items and then the flags; a new search text
 * recomputes the flags alone.
 */
#include "features/faq/faq_screen_state.h"

FaqScreenState::FaqScreenState(QObject *parent)
    : QObject(parent)
{
    rebuild();
}

void FaqScreenState::setTexts(AppTexts *texts)
{
    if (texts == _texts)
        return;
    // Without this, the previous texts object would go on triggering rebuilds.
    QObject::disconnect(_languageSubscription);
    _texts = texts;
    if (texts)
        _languageSubscription = connect(texts, &AppTexts::languageChanged, this, &FaqScreenState::rebuild);
    Q_EMIT textsChanged();
    rebuild();
}

void FaqScreenState::setSearchText(const QString &text)
{
    if (text == _searchText)
        return;
    _searchText = text;
    Q_EMIT searchTextChanged();
    refilter();
}

QVariantList FaqScreenState::items() const
{
    QVariantList list;
    for (const FaqItem &item : _items)
        list.append(QVariantMap { { QStringLiteral("category"), item.category },
            { QStringLiteral("question"), item.question }, { QStringLiteral("answer"), item.answer } });
    return list;
}

QVariantList FaqScreenState::shown() const
{
    QVariantList list;
    for (bool shown : _shown)
        list.append(shown);
    return list;
}

bool FaqScreenState::noResults() const
{
    // Also true for an empty list.
    return !_shown.contains(true);
}

void FaqScreenState::rebuild()
{
    // English stands in while no texts object is set.
    _items = FaqItems::all(_texts ? _texts->localizations() : AppLocalizations(QStringLiteral("en")));
    Q_EMIT itemsChanged();
    // The search runs again because the same query can match other items in the new language.
    refilter();
}

void FaqScreenState::refilter()
{
    const QString query = FaqItems::query(_searchText);
    QList<bool> shown;
    for (const FaqItem &item : _items)
        shown.append(FaqItems::matches(item, query));
    // Typing another letter often leaves the same items matching, and then no signal is sent.
    if (shown == _shown)
        return;
    _shown = shown;
    Q_EMIT shownChanged();
}
