#pragma once

#include <QList>
#include <QString>
#include <QVariantList>

#include "models/json_support.h"

/// The camera's lullabies as an offer or a status lists them, and the one chosen on this screen.
struct LullabyChoice
{
    struct Entry
    {
        QString id;
        QString name;
        bool operator==(const Entry &other) const = default;
    };

    QList<Entry> lullabies;
    QString selectedLullabyId = QStringLiteral("default_lullaby");

    /// Takes over a message's "lullabies" (a list, else kept) and "selectedLullabyId" (non-empty text); a choice
    /// the list no longer holds falls back to its first entry. "lullabyVolume" is not read.
    void _updateLullabies(const Json &message);
    /// [{"id", "name"}] for the views.
    QVariantList toVariantList() const;

    bool operator==(const LullabyChoice &other) const = default;
};
