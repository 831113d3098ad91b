#pragma once

#include <optional>
#include <span>
#include <string_view>

#include <QString>
#include <QStringList>

#include "models/json_support.h"
#include "models/stored_text.h"
#include "models/timestamp.h"

/**
 * One entry of the baby tracker. Measurements are stored in metric units (millilitres, kilograms, centimetres,
 * degrees Celsius); screens that show other units convert on display and on input.
 */
class BabyTrackerEntry
{
public:
    struct Fields
    {
        QString id {};
        QString childId {};
        QString type = QStringLiteral("note"); ///< feeding, sleep, diaper, medicine, note, growth, temperature
        Timestamp createdAt {};
        QString note {};
        QStringList imagePaths {}; ///< attached photos as they were picked; the files are not copied
        std::optional<Timestamp> sleepStartAt {};
        std::optional<Timestamp> sleepEndAt {};
        QString feedingType = QStringLiteral("milk"); ///< milk, formula, breast, solid, snack
        std::optional<double> milkMl {};
        bool diaperWet = false;
        bool diaperDirty = false;
        std::optional<double> weightKg {};
        std::optional<double> heightCm {};
        std::optional<double> temperatureC {};

        bool operator==(const Fields &other) const = default;
    };

    explicit BabyTrackerEntry(Fields fields, StoredText stored = {})
        : _f(std::move(fields))
        , _stored(std::move(stored))
    {
    }

    const QString &id() const { return _f.id; }
    const QString &childId() const { return _f.childId; }
    const QString &type() const { return _f.type; }
    const Timestamp &createdAt() const { return _f.createdAt; }
    const QString &note() const { return _f.note; }
    const QStringList &imagePaths() const { return _f.imagePaths; }
    const std::optional<Timestamp> &sleepStartAt() const { return _f.sleepStartAt; }
    const std::optional<Timestamp> &sleepEndAt() const { return _f.sleepEndAt; }
    const QString &feedingType() const { return _f.feedingType; }
    const std::optional<double> &milkMl() const { return _f.milkMl; }
    bool diaperWet() const { return _f.diaperWet; }
    bool diaperDirty() const { return _f.diaperDirty; }
    const std::optional<double> &weightKg() const { return _f.weightKg; }
    const std::optional<double> &heightCm() const { return _f.heightCm; }
    const std::optional<double> &temperatureC() const { return _f.temperatureC; }

    /// Sleep times and measurements only when set; feedingType and both diaper flags always.
    Json toJson() const;
    /// Strict reads. A type or feeding type this version does not know, a creation time that is missing or not a
    /// time, and a sleep time that is not one raise JsonTypeError: such an entry is never shown as another one.
    /// Image paths are the list's texts (other items are left to the stored text). `stored` is the text read.
    static BabyTrackerEntry fromJson(const Json &object, StoredText stored = {});
    /// The stored text the entry was read from (none for a new one).
    const StoredText &stored() const { return _stored; }
    /// The members fromJson reads: the others of a stored entry are carried over when it is written anew.
    static std::span<const std::string_view> storedFields();

    bool operator==(const BabyTrackerEntry &other) const = default;

private:
    static QString _parseType(const Json &object);
    static QString _parseFeedingType(const Json &object);

    Fields _f;
    StoredText _stored;
};
