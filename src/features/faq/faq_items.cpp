/*
 * Holds the FAQ as text keys and turns them into texts in the language of the given lookup. A
 * search goes through query() once, and its result is then tested against each item with
 * matches().
 */
#include "features/faq/faq_items.h"

namespace FaqItems {

namespace {

struct Keys
{
    const char *category;
    const char *question;
    const char *answer;
};

// Row order is the order of the list all() returns. Rows of a category need not be adjacent:
// faqCategoryPrivacy stands in the eighth and the thirteenth.
constexpr Keys kItems[] = {
    { "faqCategoryGettingStarted", "faqStartCameraQ", "faqStartCameraA" },
    { "faqCategoryGettingStarted", "faqViewCameraQ", "faqViewCameraA" },
    { "faqCategoryConnections", "faqCloudQ", "faqCloudA" },
    { "faqCategoryConnections", "faqLocalQ", "faqLocalA" },
    { "faqCategoryConnections", "faqDirectQ", "faqDirectA" },
    { "faqCategoryConnections", "faqCloudDirectQ", "faqCloudDirectA" },
    { "faqCategoryConnections", "faqCustomServerQ", "faqCustomServerA" },
    { "faqCategoryPrivacy", "faqApprovalQ", "faqApprovalA" },
    { "faqCategoryMonitoring", "faqAlertsQ", "faqAlertsA" },
    { "faqCategoryMonitoring", "faqRecordingsQ", "faqRecordingsA" },
    { "faqCategoryMonitoring", "faqStreamStoppedQ", "faqStreamStoppedA" },
    { "faqCategoryAccount", "faqChildProfilesQ", "faqChildProfilesA" },
    { "faqCategoryPrivacy", "faqPrivacyQ", "faqPrivacyA" },
    { "faqCategoryDevices", "faqFoldableQ", "faqFoldableA" },
};

} // namespace

QList<FaqItem> all(const AppLocalizations &texts)
{
    QList<FaqItem> items;
    for (const Keys &keys : kItems)
        items.append({ texts.t(QLatin1String(keys.category)), texts.t(QLatin1String(keys.question)),
            texts.t(QLatin1String(keys.answer)) });
    return items;
}

QString query(const QString &searchText)
{
    return searchText.trimmed().toLower();
}

bool matches(const FaqItem &item, const QString &query)
{
    // Skips joining and lowering the texts when there is nothing to look for.
    if (query.isEmpty())
        return true;
    const QString text = item.category + QLatin1Char(' ') + item.question + QLatin1Char(' ') + item.answer;
    // Only the item's text is lowered here, so a query with capitals would find nothing: "  Cloud
    // " has to arrive as "cloud".
    return text.toLower().contains(query);
}

} // namespace FaqItems
