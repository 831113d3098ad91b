#pragma once

#include <optional>

#include <QString>
#include <QStringList>

#include "models/json_support.h"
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

    explicit BabyTrackerEntry(Fields fields)
        : _f(std::move(fields))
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
    /// Strict reads; unknown types read as "note", unknown feeding types as "milk"; image paths as their texts.
    static BabyTrackerEntry fromJson(const Json &object);

    bool operator==(const BabyTrackerEntry &other) const = default;

private:
    static QString _parseType(const std::optional<QString> &value);
    static QString _parseFeedingType(const std::optional<QString> &value);

    Fields _f;
};
