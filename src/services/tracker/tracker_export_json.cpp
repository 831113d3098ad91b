/*
 * Prints JSON in a fixed layout by walking the value recursively, and prepares entries for it by
 * replacing their times with local text. Objects and arrays share one container writer for
 * brackets, commas and line breaks, while a callback writes each item one level deeper.
 */
#include "services/tracker/tracker_export_json.h"

#include <string>

#include "services/tracker/tracker_export_text.h"

namespace TrackerExportJson {

namespace {

void write(std::string &out, const Json &value, int depth);

void newline(std::string &out, int depth)
{
    out += '\n';
    out.append(std::size_t(depth) * 2, ' ');
}

// A comma goes before every item but the first, so none trails the last. {"a":[1]} takes five
// lines, with "a" indented by two blanks, 1 by four and "]" by two again.
template<typename Items, typename WriteItem>
void writeContainer(std::string &out, char open, char close, const Items &items, int depth, WriteItem writeItem)
{
    out += open;
    if (items.empty()) {
        out += close;
        return;
    }
    bool first = true;
    for (auto it = items.begin(); it != items.end(); ++it) {
        if (!first)
            out += ',';
        first = false;
        newline(out, depth + 1);
        // Passes the iterator itself, because the object callback needs the key as well as the
        // value.
        writeItem(it);
    }
    newline(out, depth);
    out += close;
}

void write(std::string &out, const Json &value, int depth)
{
    switch (value.type()) {
    case Json::value_t::object:
        writeContainer(out, '{', '}', value, depth, [&](auto it) {
            out += Json(it.key()).dump(); // nlohmann escapes exactly what JSON requires
            out += ": ";
            write(out, it.value(), depth + 1);
        });
        break;
    case Json::value_t::array:
        writeContainer(out, '[', ']', value, depth, [&](auto it) { write(out, *it, depth + 1); });
        break;
    // The library's own dump can use an exponent, which the export's number text avoids.
    case Json::value_t::number_float:
        out += TrackerExportText::_numberText(value.get<double>()).toStdString();
        break;
    default:
        out += value.dump();
        break;
    }
}

void putLocalTime(Json &json, const char *key, const std::optional<Timestamp> &time)
{
    // An absent time leaves the JSON as toJson made it.
    if (time)
        json[key] = TrackerExportText::_timeText(*time).toStdString(); // keeps the key's place
}

} // namespace

QByteArray _prettyText(const Json &value)
{
    std::string out;
    write(out, value, 0);
    return QByteArray::fromStdString(out);
}

Json _entryJson(const BabyTrackerEntry &entry)
{
    Json json = entry.toJson();
    putLocalTime(json, "createdAt", entry.createdAt());
    putLocalTime(json, "sleepStartAt", entry.sleepStartAt());
    putLocalTime(json, "sleepEndAt", entry.sleepEndAt());
    return json;
}

Json _entriesJson(const QList<BabyTrackerEntry> &entries)
{
    // Starting from an array makes an empty list print as [] and not as null.
    Json list = Json::array();
    for (const BabyTrackerEntry &entry : entries)
        list.push_back(_entryJson(entry));
    return list;
}

} // namespace TrackerExportJson
