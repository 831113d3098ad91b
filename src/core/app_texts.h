#pragma once

#include "core/app_localizations.h"

#include <QObject>
#include <QString>

/**
 * The text lookup as QML sees it: the current interface language and t(key).
 *
 * A QML binding only re-evaluates when a property it reads changes, and a call into C++ reads none. So bindings pass
 * the language along, which both names the table and makes the binding follow a change of language:
 *
 *     text: texts.t("settings", texts.language)
 *
 * Lives on the UI thread, like every other state object.
 */
class AppTexts : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY languageChanged)

public:
    explicit AppTexts(QObject *parent = nullptr);

    /** The canonical code of the current language. */
    QString language() const { return _localizations.languageCode(); }
    /** Switches to the language of `locale` (a code such as "no" or a locale name such as "pt-BR"). */
    void setLanguage(const QString &locale);

    const AppLocalizations &localizations() const { return _localizations; }

    /** The text of `key` in the current language. */
    Q_INVOKABLE QString t(const QString &key) const { return _localizations.t(key); }
    /** The text of `key` in `language`, a canonical code (normally the `language` property); an unknown code gives
     * English. */
    Q_INVOKABLE QString t(const QString &key, const QString &language) const;

Q_SIGNALS:
    void languageChanged();

private:
    AppLocalizations _localizations;
};
