#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "core/app_texts.h"
#include "features/faq/faq_items.h"

/**
 * The FAQ page's state: the search text and, in the current language, the questions with which of them the
 * search lets through. The view keeps one tile per question and hides the others, so a tile stays open while it
 * stays in the list.
 */
class FaqScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppTexts *texts READ texts WRITE setTexts NOTIFY textsChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    /// Every question, in order: maps of category, question and answer.
    Q_PROPERTY(QVariantList items READ items NOTIFY itemsChanged)
    /// One flag per question: whether the search lets it through.
    Q_PROPERTY(QVariantList shown READ shown NOTIFY shownChanged)
    Q_PROPERTY(bool noResults READ noResults NOTIFY shownChanged)
    /// While the field holds any character, blanks included.
    Q_PROPERTY(bool showsClear READ showsClear NOTIFY searchTextChanged)

public:
    /// The list's widest extent, and the window width from which its side margins grow.
    static constexpr qreal kMaxListWidth = 920;
    static constexpr qreal kWideWindow = 720;

    explicit FaqScreenState(QObject *parent = nullptr);

    AppTexts *texts() const { return _texts; }
    void setTexts(AppTexts *texts);
    QString searchText() const { return _searchText; }
    void setSearchText(const QString &text);
    QVariantList items() const;
    QVariantList shown() const;
    bool noResults() const;
    bool showsClear() const { return !_searchText.isEmpty(); }

    /// The list's side margin in a window `width` wide.
    Q_INVOKABLE static qreal sideMargin(qreal width) { return width >= kWideWindow ? 24 : 12; }
    Q_INVOKABLE void clear() { setSearchText(QString()); }

Q_SIGNALS:
    void textsChanged();
    void searchTextChanged();
    void itemsChanged();
    void shownChanged();

private:
    void rebuild();
    void refilter();

    QPointer<AppTexts> _texts;
    QMetaObject::Connection _languageSubscription;
    QString _searchText;
    QList<FaqItem> _items;
    QList<bool> _shown;
};
