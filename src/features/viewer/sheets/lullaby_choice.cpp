/*
 * Merges the lullaby list and choice found in a message into the kept ones, then makes the choice
 * fit the list. The views read the result as rows whose names are cleaned for display, while the
 * ids stay as they came.
 */
#include "features/viewer/sheets/lullaby_choice.h"

#include <QVariantMap>

#include "core/display_name.h"
#include "platform/peer_text.h"

namespace {

QString textOrEmpty(const Json &object, const char *key)
{
    const auto found = object.find(key);
    if (found == object.end() || found->is_null() || found->is_object() || found->is_array())
        return {};
    return jsonToText(*found);
}

} // namespace

void LullabyChoice::_updateLullabies(const Json &message)
{
    if (!message.is_object())
        return;
    if (const auto list = message.find("lullabies"); list != message.end() && list->is_array()) {
        // Built aside and assigned whole: items without an id are dropped, and an empty array
        // empties the list.
        QList<Entry> entries;
        for (const Json &item : *list) {
            if (!item.is_object())
                continue;
            Entry entry { textOrEmpty(item, "id"), textOrEmpty(item, "name") };
            if (!entry.id.isEmpty())
                entries.append(entry);
        }
        lullabies = entries;
    }
    if (const QString selected = textOrEmpty(message, "selectedLullabyId"); !selected.isEmpty())
        selectedLullabyId = selected;
    const bool listed = std::any_of(lullabies.cbegin(), lullabies.cend(),
        [this](const Entry &entry) { return entry.id == selectedLullabyId; });
    // With a and b listed and c chosen, the choice becomes a; with nothing listed, c stays.
    if (!lullabies.isEmpty() && !listed)
        selectedLullabyId = lullabies.first().id;
}

QVariantList LullabyChoice::toVariantList() const
{
    QVariantList list;
    for (const Entry &entry : lullabies)
        list.append(QVariantMap { { QStringLiteral("id"), entry.id }, { QStringLiteral("name"), displayName(PeerText::name(entry.name)) } });
    return list;
}
