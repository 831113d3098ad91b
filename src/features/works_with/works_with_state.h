#pragma once

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "core/app_texts.h"

/**
 * The works-with tab: the platforms the app runs on, the grid's shape for the width it gets, and the two things
 * it does: open the product site's home page (every card, coming-soon ones too) and share the downloads page.
 * Sharing, on a desktop without a share sheet, puts the text on the clipboard; the view says so with a snack.
 */
class WorksWithState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppTexts *texts READ texts WRITE setTexts NOTIFY textsChanged)
    /// The cards in order: maps of name, icon (a file of qrc:/assets/icons/) and comingSoon.
    Q_PROPERTY(QVariantList platforms READ platforms CONSTANT)

public:
    explicit WorksWithState(QObject *parent = nullptr);

    AppTexts *texts() const { return _texts; }
    void setTexts(AppTexts *texts);
    static QVariantList platforms();

    /// 3 columns over 780 logical pixels, 2 over 460, else 1.
    Q_INVOKABLE static int columnsFor(qreal width);
    /// A card's width over its height: a wide strip alone, a shorter one beside others.
    Q_INVOKABLE static qreal cardAspect(int columns) { return columns == 1 ? 4.2 : 2.6; }

    static QUrl appWebsite();
    static QUrl downloadsUrl();
    /// The text shared: the invitation, a blank and the downloads page written out in full.
    QString shareText() const;

    Q_INVOKABLE void openWebsite() const;
    Q_INVOKABLE void share();

Q_SIGNALS:
    void textsChanged();
    void snackRequested(const QString &text);

private:
    QPointer<AppTexts> _texts;
};
