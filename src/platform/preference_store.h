#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

/**
 * The typed key-value preference store: one JSON document file, read once when the store is opened and kept in
 * memory, rewritten whole and atomically (QSaveFile) on every change, or once for the changes a WriteBatch gathers.
 *
 * Values have one of five forms: bool, int, double, text and text list. Reading a key in a form other than the
 * one it holds raises StoreError; a missing key reads as std::nullopt. Every key of the file is read on its own: a
 * value of no form the app writes (null, an object, a list of other than texts, or text no JSON reader accepts,
 * such as a lone surrogate escape) is held as it was stored, reads as a value of another form, and is written back
 * unchanged until it is replaced or kept aside. A failed write raises StoreError and leaves
 * both the file and the in-memory copy as they were before the write.
 *
 * The file is {"format": "velmora-preferences", "version": 1, "values": {key: value}}; ints are JSON integers,
 * doubles JSON numbers with a fraction or exponent, so the two stay apart across runs.
 *
 * Lives on the thread that opened it (the UI thread); not thread-safe.
 */
class PreferenceStore
{
public:
    /// Opens the store at `filePath`. A missing file is an empty store. A file that is not a store document at all
    /// (cut off, not JSON, another format) is moved aside to "<filePath>.unreadable-<UTC time>" so that nothing overwrites it, and the store starts empty;
    /// `setAsideFile()` then names the moved file. An existing file that cannot be read raises StoreError.
    static PreferenceStore open(const QString &filePath);

    /// The store in the app's config folder ("<config>/Velmora/preferences.json").
    static QString defaultFilePath();

    QString filePath() const { return _filePath; }
    QString setAsideFile() const { return _setAsideFile; }

    bool contains(const QString &key) const;
    QStringList keys() const;

    std::optional<bool> getBool(const QString &key) const;
    std::optional<qint64> getInt(const QString &key) const;
    std::optional<double> getDouble(const QString &key) const;
    std::optional<QString> getString(const QString &key) const;
    std::optional<QStringList> getStringList(const QString &key) const;
    /// The items of a stored list as they are, texts or not, for readers that parse thousands of records and need
    /// no QString of them, and that keep aside an item of another form on its own. Valid until the store next
    /// changes.
    std::optional<std::vector<const nlohmann::ordered_json *>> getRecordItems(const QString &key) const;

    void setBool(const QString &key, bool value);
    void setInt(const QString &key, qint64 value);
    void setDouble(const QString &key, double value);
    void setString(const QString &key, const QString &value);
    void setStringList(const QString &key, const QStringList &value);
    /// As setStringList, from UTF-8 texts, for lists of thousands of records.
    void setTextList(const QString &key, std::vector<std::string> value);
    void remove(const QString &key);

    /// Copies the value of `key`, whatever its form, to `backupKey` unless that key already holds one, so that a
    /// value the app cannot read survives any later write of `key`. Returns whether a copy was made.
    bool keepCopy(const QString &key, const QString &backupKey);

    /// Keeps the value of `key` (whatever its form) where no later write of `key` reaches it: under
    /// "<key>.unreadable", or "<key>.unreadable-2", -3 ... when an earlier, different value already holds that
    /// name. A backup is never overwritten; one that already holds the same value is reused. Returns the backup
    /// key, empty when `key` holds nothing.
    QString keepAside(const QString &key);
    /// The same for records of the list `key` that the app cannot read: the items, as stored, are kept as one
    /// list under the first backup name of `key` that is free or already holds that list.
    QString keepRecordsAside(const QString &key, const std::vector<nlohmann::ordered_json> &records);

    /// Called with the key after each successful write or removal (tests watch which keys an operation writes).
    void setWriteObserver(std::function<void(const QString &key)> observer) { _writeObserver = std::move(observer); }

    /// Returns once every write made so far is in the file.
    void waitForWrites() {}

    class WriteBatch;
    /// True while a WriteBatch gathers changes (batches do not nest).
    bool batchOpen() const { return _pending.has_value(); }

private:
    /// A value as held: its JSON, or for a text no JSON reader accepts, null and that text.
    struct Held
    {
        nlohmann::ordered_json value;
        std::optional<std::string> raw;
    };
    struct PendingWrites
    {
        std::vector<QString> keys;
        /// Each changed key's value before the batch (none: the key was absent), to put back on a failed write.
        std::unordered_map<std::string, std::optional<Held>> before;
    };

    explicit PreferenceStore(QString filePath);
    const nlohmann::ordered_json *find(const QString &key) const;
    [[noreturn]] void throwWrongForm(const QString &key, const char *form) const;
    void store(const QString &key, nlohmann::ordered_json value);
    void storeHeld(const QString &key, const Held &value);
    void change(const std::string &name, std::optional<Held> value);
    void put(const std::string &name, std::optional<Held> value);
    std::optional<Held> heldValue(const std::string &name) const;
    std::optional<Held> takeHeld(const std::string &name);
    void writeFile();
    void noteChangedSinceOpen(const std::string &name);
    void adoptTextsOfFile();
    void forgetText(const std::string &name);
    std::string_view textOf(const std::string &name, const nlohmann::ordered_json &value);
    void rememberBeforeBatch(const std::string &name);
    void commitBatch();
    void discardBatch();
    void putBack(std::unordered_map<std::string, std::optional<Held>> &before);
    static void destroyElsewhere(std::unordered_map<std::string, std::optional<Held>> replaced);
    QString keepValueAside(const QString &key, const Held &value);

    QString _filePath;
    QString _setAsideFile;
    nlohmann::ordered_json _values = nlohmann::ordered_json::object();
    /// A value's text in the file as opened, and that file's text, which it keeps for as long as it is needed.
    struct FileText
    {
        QByteArray file;
        std::string_view text;
    };

    /// The JSON text of each value as last written: a write re-serialises only the key it changes, which matters
    /// when a store holds thousands of entries and one of them changes. A value unchanged since the opening has its
    /// text in _fileValueText instead, in the file's text.
    std::unordered_map<std::string, std::string> _valueText;
    /// The text of each value no JSON reader accepts, as stored; its place in _values holds null.
    std::unordered_map<std::string, std::string> _rawText;
    std::unordered_map<std::string, FileText> _fileValueText;
    /// The file as opened, until the first write takes from it the text of each value not changed since
    /// (_changedSinceOpen): serialising thousands of entries again would cost more than the rest of that write,
    /// and so would copying their text.
    QByteArray _fileText;
    std::unordered_set<std::string> _changedSinceOpen;
    std::function<void(const QString &key)> _writeObserver;
    std::optional<PendingWrites> _pending;
};

/**
 * Gathers the changes made to a store while it lives into one file write: a step that changes ten keys of a store
 * of thousands of entries writes the file once instead of ten times. The changes are in memory at once; the file
 * and the write observer follow at commit(), which raises StoreError as a single write does and then puts every
 * key of the batch back as it was before. A batch ended without commit() (an exception passing through) writes what
 * it holds, a failure then only logged, so that the changes made before the exception reach the file as they would
 * without the batch. Batches do not nest.
 */
class PreferenceStore::WriteBatch
{
public:
    /// What a batch ended without commit() does: write what it holds, or put every key back as it was before
    /// the batch (an operation that failed half-way changes nothing).
    enum class OnUnwind { Write, Discard };

    explicit WriteBatch(PreferenceStore &store, OnUnwind onUnwind = OnUnwind::Write);
    ~WriteBatch();
    WriteBatch(const WriteBatch &) = delete;
    WriteBatch &operator=(const WriteBatch &) = delete;

    void commit();

private:
    PreferenceStore &_store;
    OnUnwind _onUnwind;
    bool _open = true;
};
