#pragma once

#include <optional>

#include <QString>
#include <QStringList>

/**
 * Settles the interface language: the language the user chose when there is one, else the system's preferred
 * languages in their order. A candidate matches a supported language by its canonical language code (the
 * supported list names languages only, so an exact match and a language match coincide). When nothing matches,
 * the first supported language is used.
 */
class AppLanguage
{
public:
    static QString resolve(const std::optional<QString> &chosen, const QStringList &systemPreferred);
};
