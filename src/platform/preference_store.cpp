#include "platform/preference_store.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThreadPool>

#include "platform/json_text_reader.h"
#include "platform/platform_log.h"
#include "platform/store_error.h"

using nlohmann::ordered_json;

namespace {

constexpr const char *kFormatName = "velmora-preferences";
constexpr int kFormatVersion = 1;

std::string keyText(const QString &key)
{
    return key.toStdString();
}

// A store document as read: its values, and the text of each value that no JSON reader accepts (a lone surrogate
// escape, a number beyond a double), which is held as it was written so that it can be kept aside unchanged.
struct StoreDocument
{
    ordered_json values = ordered_json::object();
    std::unordered_map<std::string, std::string> rawTexts;
};

bool isStoreFormat(const ordered_json &format)
{
    return format.is_string() && format.get_ref<const std::string &>() == kFormatName;
}

bool isJsonSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Walks a store document member by member without reading the values: each value's extent is found by its
// brackets and strings alone, so that one value no reader accepts costs that value, not the document.
class MemberScanner
{
public:
    explicit MemberScanner(std::string_view text) : _text(text) {}

    void skipSpace()
    {
        while (_pos < _text.size() && isJsonSpace(_text[_pos]))
            ++_pos;
    }
    bool take(char c)
    {
        skipSpace();
        if (_pos >= _text.size() || _text[_pos] != c)
            return false;
        ++_pos;
        return true;
    }
    bool atEnd()
    {
        skipSpace();
        return _pos == _text.size();
    }

    // The text of the value that starts here; none when it does not end before the document does.
    std::optional<std::string_view> value()
    {
        skipSpace();
        const std::size_t start = _pos;
        int depth = 0;
        bool inString = false;
        for (std::size_t i = start; i < _text.size(); ++i) {
            const char c = _text[i];
            if (inString) {
                if (c == '\\') {
                    ++i;
                } else if (c == '"') {
                    inString = false;
                    if (depth == 0)
                        return endAt(start, i + 1);
                }
            } else if (c == '"') {
                inString = true;
            } else if (c == '[' || c == '{') {
                ++depth;
            } else if (c == ']' || c == '}') {
                if (depth == 0)
                    return endUnlessEmpty(start, i);
                if (--depth == 0)
                    return endAt(start, i + 1);
            } else if (depth == 0 && (c == ',' || isJsonSpace(c))) {
                return endUnlessEmpty(start, i);
            }
        }
        return std::nullopt;
    }

    // Calls `member(key)` for each member of the object that starts here.
    template<typename Member>
    bool members(Member member)
    {
        if (!take('{'))
            return false;
        if (take('}'))
            return true;
        do {
            const std::optional<std::string_view> keyText = value();
            if (!keyText)
                return false;
            const std::optional<ordered_json> key = readJsonText(*keyText);
            if (!key || !key->is_string() || !take(':'))
                return false;
            if (!member(key->get_ref<const std::string &>()))
                return false;
        } while (take(','));
        return take('}');
    }

private:
    std::optional<std::string_view> endUnlessEmpty(std::size_t start, std::size_t end)
    {
        if (end == start)
            return std::nullopt;
        return endAt(start, end);
    }
    std::string_view endAt(std::size_t start, std::size_t end)
    {
        _pos = end;
        return _text.substr(start, end - start);
    }

    std::string_view _text;
    std::size_t _pos = 0;
};

// The slow path for a document that does not read as a whole: its values one by one.
std::optional<StoreDocument> readMembersOneByOne(std::string_view text)
{
    StoreDocument doc;
    bool formatFound = false;
    bool valuesFound = false;
    MemberScanner scanner(text);
    const bool wellFormed = scanner.members([&](const std::string &key) {
        if (key == "values") {
            valuesFound = true;
            return scanner.members([&](const std::string &name) {
                const std::optional<std::string_view> valueText = scanner.value();
                if (!valueText)
                    return false;
                if (std::optional<ordered_json> value = readJsonText(*valueText)) {
                    doc.values[name] = std::move(*value);
                    doc.rawTexts.erase(name);
                } else {
                    doc.values[name] = nullptr;
                    doc.rawTexts[name] = std::string(*valueText);
                }
                return true;
            });
        }
        const std::optional<std::string_view> valueText = scanner.value();
        if (!valueText)
            return false;
        if (key == "format") {
            const std::optional<ordered_json> format = readJsonText(*valueText);
            formatFound = format && isStoreFormat(*format);
        }
        return true;
    });
    if (!wellFormed || !scanner.atEnd() || !formatFound || !valuesFound)
        return std::nullopt;
    return doc;
}

// Parses a store file; std::nullopt when it is not one. Every value is kept, whatever its form: a key that holds
// one the app does not read is the reader's to set aside.
std::optional<StoreDocument> parseStoreDocument(const QByteArray &bytes)
{
    const std::string_view text(bytes.constData(), std::size_t(bytes.size()));
    std::optional<ordered_json> read = readJsonText(text, std::size_t(bytes.capacity()));
    if (!read)
        return readMembersOneByOne(text);
    ordered_json &doc = *read;
    // A "format" of another kind names no store of ours either (and must not raise).
    const auto format = doc.is_object() ? doc.find("format") : doc.end();
    if (format == doc.end() || !isStoreFormat(*format))
        return std::nullopt;
    auto values = doc.find("values");
    if (values == doc.end() || !values->is_object())
        return std::nullopt;
    StoreDocument result;
    result.values = std::move(*values); // a copy would allocate every stored text again
    return result;
}

// The text of one member value as writeFile() spells it: a single JSON value with no whitespace, comma or colon
// outside its strings. `line` is the rest of the member's line, after the key and its colon.
std::optional<std::string_view> compactValueText(std::string_view line)
{
    if (!line.empty() && line.back() == ',')
        line.remove_suffix(1);
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            ++depth;
        } else if (c == ']' || c == '}') {
            --depth;
        } else if (c == ' ' || c == '\t' || c == '\r' || (depth == 0 && (c == ',' || c == ':'))) {
            return std::nullopt;
        }
    }
    if (line.empty() || inString || depth != 0)
        return std::nullopt;
    return line;
}

// The key and stored text of each value of a file laid out as writeFile() lays it out (one member a line); none
// when the layout is any other (a file edited by hand), whose values are then serialised as always.
std::vector<std::pair<std::string, std::string_view>> valueTextsOfFile(std::string_view doc)
{
    const std::string head = std::string("{\"format\":\"") + kFormatName + "\",\"version\":"
        + std::to_string(kFormatVersion) + ",\"values\":{";
    constexpr std::string_view tail = "\n}}\n";
    if (!doc.starts_with(head) || !doc.ends_with(tail))
        return {};
    std::vector<std::pair<std::string, std::string_view>> texts;
    std::string_view body = doc.substr(head.size(), doc.size() - head.size() - tail.size());
    while (!body.empty()) {
        if (body.front() != '\n')
            return {};
        body.remove_prefix(1);
        const std::size_t end = std::min(body.find('\n'), body.size());
        const std::string_view line = body.substr(0, end);
        body.remove_prefix(end);
        // A key with an escape is left to the serialiser: its spelling in the file would need decoding here.
        const std::size_t keyEnd = line.find('"', 1);
        if (line.empty() || line.front() != '"' || keyEnd == std::string_view::npos || keyEnd + 1 >= line.size()
            || line.substr(0, keyEnd).find('\\') != std::string_view::npos || line[keyEnd + 1] != ':')
            return {};
        const std::optional<std::string_view> value = compactValueText(line.substr(keyEnd + 2));
        if (!value)
            return {};
        texts.emplace_back(std::string(line.substr(1, keyEnd - 1)), *value);
    }
    return texts;
}

// The whole file, with room after it for the JSON reader to read it in place.
QByteArray readWhole(QFile &file)
{
    QByteArray bytes;
    const qint64 size = file.size();
    bytes.reserve(qsizetype(size) + qsizetype(kJsonTextPadding));
    bytes.resize(qsizetype(size));
    const qint64 read = file.read(bytes.data(), size);
    bytes.resize(qsizetype(std::max<qint64>(read, 0)));
    if (!file.atEnd())
        bytes.append(file.readAll()); // grown since its size was read: read as is, with no room to spare
    if (file.error() != QFileDevice::NoError)
        throw StoreError(QStringLiteral("cannot read %1: %2").arg(file.fileName(), file.errorString()));
    return bytes;
}

} // namespace

PreferenceStore::PreferenceStore(QString filePath) : _filePath(std::move(filePath)) {}

// The values a batch replaced, freed on a pool thread: a list of thousands of records takes milliseconds to free,
// which the UI thread that committed the batch need not wait for. Nothing else refers to them.
void PreferenceStore::destroyElsewhere(std::unordered_map<std::string, std::optional<Held>> replaced)
{
    if (replaced.empty())
        return;
    auto held = std::make_shared<std::unordered_map<std::string, std::optional<Held>>>(std::move(replaced));
    QThreadPool::globalInstance()->start([held = std::move(held)]() mutable { held.reset(); });
}

QString PreferenceStore::defaultFilePath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("Velmora/preferences.json"));
}

PreferenceStore PreferenceStore::open(const QString &filePath)
{
    PreferenceStore store(filePath);
    QFile file(filePath);
    if (!file.exists())
        return store;
    if (!file.open(QIODevice::ReadOnly))
        throw StoreError(QStringLiteral("cannot read %1: %2").arg(filePath, file.errorString()));
    const QByteArray bytes = readWhole(file);
    file.close();

    if (auto doc = parseStoreDocument(bytes)) {
        store._values = std::move(doc->values);
        store._rawText = std::move(doc->rawTexts);
        store._fileText = bytes;
        return store;
    }
    const QString aside = filePath + QStringLiteral(".unreadable-")
        + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddTHHmmsszzz"));
    if (!QFile::rename(filePath, aside))
        throw StoreError(QStringLiteral("%1 is not a preference file and cannot be moved aside").arg(filePath));
    qCWarning(lcPlatform) << "Velmora preferences unreadable; kept as" << aside;
    store._setAsideFile = aside;
    return store;
}

bool PreferenceStore::contains(const QString &key) const
{
    return find(key) != nullptr;
}

QStringList PreferenceStore::keys() const
{
    QStringList result;
    for (const auto &item : _values.items())
        result.append(QString::fromStdString(item.key()));
    return result;
}

const ordered_json *PreferenceStore::find(const QString &key) const
{
    auto it = _values.find(keyText(key));
    return it == _values.end() ? nullptr : &*it;
}

void PreferenceStore::throwWrongForm(const QString &key, const char *form) const
{
    throw StoreError(QStringLiteral("preference %1 does not hold a %2").arg(key, QLatin1String(form)));
}

std::optional<bool> PreferenceStore::getBool(const QString &key) const
{
    const ordered_json *value = find(key);
    if (!value)
        return std::nullopt;
    if (!value->is_boolean())
        throwWrongForm(key, "bool");
    return value->get<bool>();
}

std::optional<qint64> PreferenceStore::getInt(const QString &key) const
{
    const ordered_json *value = find(key);
    if (!value)
        return std::nullopt;
    if (!value->is_number_integer())
        throwWrongForm(key, "int");
    return value->get<qint64>();
}

std::optional<double> PreferenceStore::getDouble(const QString &key) const
{
    const ordered_json *value = find(key);
    if (!value)
        return std::nullopt;
    if (!value->is_number_float())
        throwWrongForm(key, "double");
    return value->get<double>();
}

std::optional<QString> PreferenceStore::getString(const QString &key) const
{
    const ordered_json *value = find(key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        throwWrongForm(key, "text");
    return QString::fromStdString(value->get<std::string>());
}

std::optional<QStringList> PreferenceStore::getStringList(const QString &key) const
{
    const ordered_json *value = find(key);
    if (!value)
        return std::nullopt;
    if (!value->is_array())
        throwWrongForm(key, "text list");
    QStringList result;
    result.reserve(int(value->size()));
    for (const auto &item : *value) {
        if (!item.is_string())
            throwWrongForm(key, "text list");
        result.append(QString::fromStdString(item.get_ref<const std::string &>()));
    }
    return result;
}

std::optional<std::vector<const ordered_json *>> PreferenceStore::getRecordItems(const QString &key) const
{
    const ordered_json *value = find(key);
    if (!value)
        return std::nullopt;
    if (!value->is_array())
        throwWrongForm(key, "list");
    std::vector<const ordered_json *> result;
    result.reserve(value->size());
    for (const auto &item : *value)
        result.push_back(&item);
    return result;
}

void PreferenceStore::setBool(const QString &key, bool value)
{
    store(key, value);
}

void PreferenceStore::setInt(const QString &key, qint64 value)
{
    store(key, value);
}

void PreferenceStore::setDouble(const QString &key, double value)
{
    if (!std::isfinite(value))
        throw StoreError(QStringLiteral("preference %1: not a finite number").arg(key));
    store(key, ordered_json(value));
}

void PreferenceStore::setString(const QString &key, const QString &value)
{
    store(key, value.toStdString());
}

void PreferenceStore::setStringList(const QString &key, const QStringList &value)
{
    ordered_json list = ordered_json::array();
    for (const QString &item : value)
        list.push_back(item.toStdString());
    store(key, std::move(list));
}

void PreferenceStore::setTextList(const QString &key, std::vector<std::string> value)
{
    ordered_json list = ordered_json::array();
    auto &items = list.get_ref<ordered_json::array_t &>();
    items.reserve(value.size());
    for (std::string &item : value)
        items.emplace_back(std::move(item));
    store(key, std::move(list));
}

void PreferenceStore::remove(const QString &key)
{
    if (_values.find(keyText(key)) == _values.end())
        return;
    change(keyText(key), std::nullopt);
    if (_writeObserver && !_pending)
        _writeObserver(key);
}

bool PreferenceStore::keepCopy(const QString &key, const QString &backupKey)
{
    const std::optional<Held> held = heldValue(keyText(key));
    if (!held || contains(backupKey))
        return false;
    storeHeld(backupKey, *held);
    return true;
}

QString PreferenceStore::keepAside(const QString &key)
{
    const std::optional<Held> held = heldValue(keyText(key));
    return held ? keepValueAside(key, *held) : QString();
}

QString PreferenceStore::keepRecordsAside(const QString &key, const std::vector<ordered_json> &records)
{
    return keepValueAside(key, Held{ordered_json(records), std::nullopt});
}

QString PreferenceStore::keepValueAside(const QString &key, const Held &value)
{
    const QString base = key + QStringLiteral(".unreadable");
    for (int number = 1;; ++number) {
        const QString backupKey = number == 1 ? base : base + QStringLiteral("-%1").arg(number);
        const std::optional<Held> held = heldValue(keyText(backupKey));
        if (held && held->value == value.value && held->raw == value.raw)
            return backupKey;
        if (!held) {
            storeHeld(backupKey, value);
            return backupKey;
        }
    }
}

std::optional<PreferenceStore::Held> PreferenceStore::heldValue(const std::string &name) const
{
    const auto it = _values.find(name);
    if (it == _values.end())
        return std::nullopt;
    const auto raw = _rawText.find(name);
    return Held{*it, raw == _rawText.end() ? std::nullopt : std::optional<std::string>(raw->second)};
}

// As heldValue, moving the value out: the slot is overwritten or erased next.
std::optional<PreferenceStore::Held> PreferenceStore::takeHeld(const std::string &name)
{
    const auto it = _values.find(name);
    if (it == _values.end())
        return std::nullopt;
    const auto raw = _rawText.find(name);
    return Held{std::move(*it), raw == _rawText.end() ? std::nullopt : std::optional<std::string>(raw->second)};
}

void PreferenceStore::storeHeld(const QString &key, const Held &value)
{
    change(keyText(key), value);
    if (_writeObserver && !_pending)
        _writeObserver(key);
}

void PreferenceStore::store(const QString &key, ordered_json value)
{
    storeHeld(key, Held{std::move(value), std::nullopt});
}

// Sets (or, with none, removes) one value. Changed in place and put back on a failed write: copying a document of
// thousands of entries per write would cost more than the write itself.
void PreferenceStore::change(const std::string &name, std::optional<Held> value)
{
    noteChangedSinceOpen(name);
    if (_pending) {
        rememberBeforeBatch(name);
        _pending->keys.push_back(QString::fromStdString(name));
    }
    std::optional<Held> previous = _pending ? std::nullopt : takeHeld(name);
    put(name, std::move(value));
    if (_pending)
        return;
    try {
        writeFile();
    } catch (...) {
        put(name, std::move(previous));
        throw;
    }
}

void PreferenceStore::put(const std::string &name, std::optional<Held> value)
{
    forgetText(name);
    if (!value) {
        _values.erase(name);
        return;
    }
    _values[name] = std::move(value->value);
    if (value->raw)
        _rawText[name] = std::move(*value->raw);
}

void PreferenceStore::rememberBeforeBatch(const std::string &name)
{
    if (_pending->before.count(name))
        return; // the value before the batch, not the batch's own earlier change
    // Moved, not copied: the value is replaced next, and a list of thousands of records would be copied per change.
    _pending->before.emplace(name, takeHeld(name));
}

void PreferenceStore::commitBatch()
{
    PendingWrites pending = std::move(*_pending);
    _pending.reset();
    if (pending.keys.empty())
        return;
    try {
        writeFile();
    } catch (...) {
        putBack(pending.before);
        throw;
    }
    if (_writeObserver) {
        for (const QString &key : pending.keys)
            _writeObserver(key);
    }
    destroyElsewhere(std::move(pending.before));
}

void PreferenceStore::discardBatch()
{
    PendingWrites pending = std::move(*_pending);
    _pending.reset();
    putBack(pending.before);
}

void PreferenceStore::putBack(std::unordered_map<std::string, std::optional<Held>> &before)
{
    for (auto &[name, value] : before)
        put(name, std::move(value));
}

PreferenceStore::WriteBatch::WriteBatch(PreferenceStore &store, OnUnwind onUnwind)
    : _store(store)
    , _onUnwind(onUnwind)
{
    Q_ASSERT(!_store._pending);
    _store._pending.emplace();
}

PreferenceStore::WriteBatch::~WriteBatch()
{
    if (!_open)
        return;
    if (_onUnwind == OnUnwind::Discard) {
        _store.discardBatch();
        return;
    }
    try {
        _store.commitBatch();
    } catch (const StoreError &error) {
        qCWarning(lcPlatform).noquote() << "Velmora could not write its preferences:" << error.message();
    }
}

void PreferenceStore::WriteBatch::commit()
{
    _open = false;
    _store.commitBatch();
}

void PreferenceStore::noteChangedSinceOpen(const std::string &name)
{
    if (!_fileText.isNull())
        _changedSinceOpen.insert(name);
}

void PreferenceStore::forgetText(const std::string &name)
{
    _valueText.erase(name);
    _fileValueText.erase(name);
    _rawText.erase(name);
}

std::string_view PreferenceStore::textOf(const std::string &name, const ordered_json &value)
{
    if (const auto raw = _rawText.find(name); raw != _rawText.end())
        return raw->second;
    if (const auto owned = _valueText.find(name); owned != _valueText.end())
        return owned->second;
    if (const auto opened = _fileValueText.find(name); opened != _fileValueText.end())
        return opened->second.text;
    // A list of texts (thousands of records) has a writer of its own, several times faster than the serialiser's.
    std::optional<std::string> text = value.is_array() ? dumpTextList(value) : std::nullopt;
    return _valueText.emplace(name, text ? std::move(*text) : value.dump()).first->second;
}

void PreferenceStore::adoptTextsOfFile()
{
    // Once, at the first write, not at the opening: a store that is only read costs nothing more.
    const std::string_view doc(_fileText.constData(), std::size_t(_fileText.size()));
    std::unordered_set<std::string> seen;
    const auto texts = valueTextsOfFile(doc);
    for (const auto &[name, text] : texts) {
        if (!seen.insert(name).second)
            return; // a key twice: which one the parser kept is not worth knowing here
    }
    for (const auto &[name, text] : texts) {
        if (!_changedSinceOpen.count(name) && _values.contains(name))
            _fileValueText.emplace(name, FileText{_fileText, text});
    }
}

void PreferenceStore::writeFile()
{
    if (!_fileText.isNull()) {
        adoptTextsOfFile();
        _fileText.clear(); // each adopted text holds the file's text for as long as it needs it
        _changedSinceOpen.clear();
    }
    QDir().mkpath(QFileInfo(_filePath).absolutePath());
    QSaveFile file(_filePath);
    if (!file.open(QIODevice::WriteOnly))
        throw StoreError(QStringLiteral("cannot write %1: %2").arg(_filePath, file.errorString()));
    // Written piece by piece: the document is never put together in memory, megabytes that a start would only
    // allocate, copy and free again. A piece that fails to write fails the commit.
    qint64 written = 0;
    bool failed = false;
    auto write = [&](std::string_view piece) {
        if (!failed && file.write(piece.data(), qint64(piece.size())) != qint64(piece.size()))
            failed = true;
        written += qint64(piece.size());
    };
    write(std::string("{\"format\":\"") + kFormatName + "\",\"version\":" + std::to_string(kFormatVersion)
          + ",\"values\":{");
    bool first = true;
    for (const auto &item : _values.items()) {
        write(first ? "\n" : ",\n");
        write(ordered_json(item.key()).dump() + ':');
        write(textOf(item.key(), item.value()));
        first = false;
    }
    write("\n}}\n");
    // A disk that fills up may take part of the last buffered piece and report no error for it (as tmpfs does):
    // the new file is put in place only when it holds every byte.
    if (failed || !file.flush() || file.size() != written) {
        const QString reason = file.error() != QFileDevice::NoError ? file.errorString() : QStringLiteral("disk full");
        file.cancelWriting();
        throw StoreError(QStringLiteral("cannot write %1: %2").arg(_filePath, reason));
    }
    if (!file.commit())
        throw StoreError(QStringLiteral("cannot write %1: %2").arg(_filePath, file.errorString()));
}
