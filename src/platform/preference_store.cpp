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

bool isValidValue(const ordered_json &value)
{
    if (value.is_boolean() || value.is_number_integer() || value.is_string())
        return true;
    if (value.is_number_float())
        return std::isfinite(value.get<double>());
    if (value.is_array()) {
        for (const auto &item : value) {
            if (!item.is_string())
                return false;
        }
        return true;
    }
    return false;
}

// Parses a store file; std::nullopt when it is not one.
std::optional<ordered_json> parseStoreDocument(const QByteArray &bytes)
{
    std::optional<ordered_json> read = readJsonText(std::string_view(bytes.constData(), std::size_t(bytes.size())),
                                                    std::size_t(bytes.capacity()));
    if (!read)
        return std::nullopt;
    ordered_json &doc = *read;
    // A "format" of another kind names no store of ours either (and must not raise).
    const auto format = doc.is_object() ? doc.find("format") : doc.end();
    if (format == doc.end() || !format->is_string() || format->get_ref<const std::string &>() != kFormatName)
        return std::nullopt;
    auto values = doc.find("values");
    if (values == doc.end() || !values->is_object())
        return std::nullopt;
    for (const auto &item : values->items()) {
        if (!isValidValue(item.value()))
            return std::nullopt;
    }
    return std::move(*values); // a copy would allocate every stored text again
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

    if (auto values = parseStoreDocument(bytes)) {
        store._values = std::move(*values);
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
    for (const auto &item : *value)
        result.append(QString::fromStdString(item.get<std::string>()));
    return result;
}

std::optional<std::vector<std::string_view>> PreferenceStore::getUtf8List(const QString &key) const
{
    const ordered_json *value = find(key);
    if (!value)
        return std::nullopt;
    if (!value->is_array())
        throwWrongForm(key, "text list");
    std::vector<std::string_view> result;
    result.reserve(value->size());
    for (const auto &item : *value)
        result.emplace_back(item.get_ref<const std::string &>());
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

void PreferenceStore::remove(const QString &key)
{
    auto it = _values.find(keyText(key));
    if (it == _values.end())
        return;
    noteChangedSinceOpen(keyText(key));
    if (_pending) {
        rememberBeforeBatch(keyText(key));
        _values.erase(keyText(key));
        forgetText(keyText(key));
        _pending->keys.push_back(key);
        return;
    }
    ordered_json previous = std::move(*it);
    _values.erase(it);
    forgetText(keyText(key));
    try {
        writeFile();
    } catch (...) {
        _values[keyText(key)] = std::move(previous);
        throw;
    }
    if (_writeObserver)
        _writeObserver(key);
}

bool PreferenceStore::keepCopy(const QString &key, const QString &backupKey)
{
    const ordered_json *value = find(key);
    if (!value || contains(backupKey))
        return false;
    store(backupKey, *value);
    return true;
}

QString PreferenceStore::keepAside(const QString &key)
{
    const ordered_json *value = find(key);
    return value ? keepValueAside(key, ordered_json(*value)) : QString();
}

QString PreferenceStore::keepRecordsAside(const QString &key, const std::vector<std::string> &records)
{
    ordered_json list = ordered_json::array();
    for (const std::string &record : records)
        list.push_back(record);
    return keepValueAside(key, list);
}

QString PreferenceStore::keepValueAside(const QString &key, const ordered_json &value)
{
    const QString base = key + QStringLiteral(".unreadable");
    for (int number = 1;; ++number) {
        const QString backupKey = number == 1 ? base : base + QStringLiteral("-%1").arg(number);
        const ordered_json *held = find(backupKey);
        if (held && *held == value)
            return backupKey;
        if (!held) {
            store(backupKey, value);
            return backupKey;
        }
    }
}

void PreferenceStore::store(const QString &key, ordered_json value)
{
    // Changed in place and put back on a failed write: copying a document of thousands of entries per write
    // would cost more than the write itself.
    const std::string name = keyText(key);
    noteChangedSinceOpen(name);
    if (_pending) {
        rememberBeforeBatch(name);
        _values[name] = std::move(value);
        forgetText(name);
        _pending->keys.push_back(key);
        return;
    }
    auto it = _values.find(name);
    std::optional<ordered_json> previous;
    if (it != _values.end())
        previous = std::move(*it);
    _values[name] = std::move(value);
    forgetText(name);
    try {
        writeFile();
    } catch (...) {
        if (previous)
            _values[name] = std::move(*previous);
        else
            _values.erase(name);
        forgetText(name);
        throw;
    }
    if (_writeObserver)
        _writeObserver(key);
}

void PreferenceStore::rememberBeforeBatch(const std::string &name)
{
    if (_pending->before.count(name))
        return; // the value before the batch, not the batch's own earlier change
    auto it = _values.find(name);
    _pending->before.emplace(name, it == _values.end() ? std::nullopt : std::optional<ordered_json>(*it));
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
}

void PreferenceStore::discardBatch()
{
    PendingWrites pending = std::move(*_pending);
    _pending.reset();
    putBack(pending.before);
}

void PreferenceStore::putBack(std::unordered_map<std::string, std::optional<ordered_json>> &before)
{
    for (auto &[name, value] : before) {
        if (value)
            _values[name] = std::move(*value);
        else
            _values.erase(name);
        forgetText(name);
    }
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
}

std::string_view PreferenceStore::textOf(const std::string &name, const ordered_json &value)
{
    if (const auto owned = _valueText.find(name); owned != _valueText.end())
        return owned->second;
    if (const auto opened = _fileValueText.find(name); opened != _fileValueText.end())
        return opened->second.text;
    return _valueText.emplace(name, value.dump()).first->second;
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
    auto write = [&file](std::string_view piece) { file.write(piece.data(), qint64(piece.size())); };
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
    if (!file.commit())
        throw StoreError(QStringLiteral("cannot write %1: %2").arg(_filePath, file.errorString()));
}
