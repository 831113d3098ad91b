#include "platform/preference_store.h"

#include <cmath>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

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
    ordered_json doc = ordered_json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (!doc.is_object() || doc.value("format", std::string()) != kFormatName)
        return std::nullopt;
    auto values = doc.find("values");
    if (values == doc.end() || !values->is_object())
        return std::nullopt;
    for (const auto &item : values->items()) {
        if (!isValidValue(item.value()))
            return std::nullopt;
    }
    return *values;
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
    const QByteArray bytes = file.readAll();
    file.close();

    if (auto values = parseStoreDocument(bytes)) {
        store._values = std::move(*values);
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
    ordered_json previous = std::move(*it);
    _values.erase(it);
    _valueText.erase(keyText(key));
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

void PreferenceStore::store(const QString &key, ordered_json value)
{
    // Changed in place and put back on a failed write: copying a document of thousands of entries per write
    // would cost more than the write itself.
    const std::string name = keyText(key);
    auto it = _values.find(name);
    std::optional<ordered_json> previous;
    if (it != _values.end())
        previous = std::move(*it);
    _values[name] = std::move(value);
    _valueText.erase(name);
    try {
        writeFile();
    } catch (...) {
        if (previous)
            _values[name] = std::move(*previous);
        else
            _values.erase(name);
        _valueText.erase(name);
        throw;
    }
    if (_writeObserver)
        _writeObserver(key);
}

void PreferenceStore::writeFile() const
{
    std::string text = std::string("{\"format\":\"") + kFormatName + "\",\"version\":" + std::to_string(kFormatVersion)
        + ",\"values\":{";
    bool first = true;
    for (const auto &item : _values.items()) {
        auto cached = _valueText.find(item.key());
        if (cached == _valueText.end())
            cached = _valueText.emplace(item.key(), item.value().dump()).first;
        text += first ? "\n" : ",\n";
        text += ordered_json(item.key()).dump();
        text += ':';
        text += cached->second;
        first = false;
    }
    text += "\n}}\n";

    QDir().mkpath(QFileInfo(_filePath).absolutePath());
    QSaveFile file(_filePath);
    if (!file.open(QIODevice::WriteOnly))
        throw StoreError(QStringLiteral("cannot write %1: %2").arg(_filePath, file.errorString()));
    file.write(text.data(), qint64(text.size()));
    if (!file.commit())
        throw StoreError(QStringLiteral("cannot write %1: %2").arg(_filePath, file.errorString()));
}
