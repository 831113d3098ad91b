#pragma once

#include "core/app_localizations.h"

#include <QObject>
#include <QString>
#include <QVariantMap>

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
    /// Whether the current language is written from right to left: the root view mirrors its layout by it.
    Q_PROPERTY(bool rightToLeft READ rightToLeft NOTIFY languageChanged)

public:
    explicit AppTexts(QObject *parent = nullptr);

    /** The canonical code of the current language. */
    QString language() const { return _localizations.languageCode(); }
    bool rightToLeft() const { return AppLocalizations::isRightToLeft(language()); }
    /** Switches to the language of `locale` (a code such as "no" or a locale name such as "pt-BR"). */
    void setLanguage(const QString &locale);

    const AppLocalizations &localizations() const { return _localizations; }

    /** The text of `key` in the current language. */
    Q_INVOKABLE QString t(const QString &key) const { return _localizations.t(key); }
    /** The text of `key` in `language`, a canonical code (normally the `language` property); an unknown code gives
     * English. */
    Q_INVOKABLE QString t(const QString &key, const QString &language) const;

    /**
     * `text` with each placeholder "{name}" replaced by values[name]. Each value is set apart as a bidi isolate
     * when `language` is written from right to left, so that a number, an address or a Latin name keeps its own
     * order inside the sentence ("100%" stays whole beside an Arabic label). Unknown placeholders stay as they are.
     */
    Q_INVOKABLE static QString fill(const QString &text, const QVariantMap &values, const QString &language);
    /** "label: value" in `language`: the text of `key`, then the value filled in as by fill(). */
    Q_INVOKABLE QString labelled(const QString &key, const QString &value, const QString &language) const;
    /** "label: value" for a label already in `language` (what C++ states that hold their own texts use). */
    static QString labelledText(const QString &label, const QString &value, const QString &language);

Q_SIGNALS:
    void languageChanged();

private:
    AppLocalizations _localizations;
};
