/*
 * Supplies the tab with fixed platform cards, a column count and two site addresses, and carries
 * out its two actions. Texts come from the AppTexts object the view sets; until then, or once that
 * object is destroyed, English wording is used.
 */
#include "features/works_with/works_with_state.h"

#include <QDesktopServices>

#include "features/home/home_screen_state.h"
#include "platform/desktop_share.h"

WorksWithState::WorksWithState(QObject *parent)
    : QObject(parent)
{
}

void WorksWithState::setTexts(AppTexts *texts)
{
    // Setting the same object again stays silent, so bindings are not evaluated for nothing.
    if (texts == _texts)
        return;
    _texts = texts;
    Q_EMIT textsChanged();
}

QVariantList WorksWithState::platforms()
{
    struct Platform
    {
        const char *name;
        const char *icon;
        bool comingSoon;
    };
    static constexpr Platform kPlatforms[] = {
        { "Android", "android", false },
        { "iOS", "smartphone", true },
        { "Windows", "window", false },
        { "Mac", "laptop", true },
        { "Linux", "terminal", false },
        { "Web", "public", false },
    };
    QVariantList list;
    for (const Platform &p : kPlatforms)
        list.append(QVariantMap { { QStringLiteral("name"), QString::fromLatin1(p.name) },
            { QStringLiteral("icon"), QString::fromLatin1(p.icon) }, { QStringLiteral("comingSoon"), p.comingSoon } });
    return list;
}

int WorksWithState::columnsFor(qreal width)
{
    // Both limits are exclusive: 781 gives three columns, 780 gives two and 460 gives one.
    if (width > 780)
        return 3;
    return width > 460 ? 2 : 1;
}

QUrl WorksWithState::appWebsite()
{
    // Built at the first call and reused by later ones.
    static const QUrl url = HomeScreenState::siteUrl(QStringLiteral("/"));
    return url;
}

QUrl WorksWithState::downloadsUrl()
{
    static const QUrl url = HomeScreenState::siteUrl(QStringLiteral("/downloads.html"));
    return url;
}

QString WorksWithState::shareText() const
{
    // The guarded pointer turns null when the texts object is destroyed, so this test covers that
    // case as well as one never set.
    const QString invitation = _texts ? _texts->t(QStringLiteral("downloadsShareText"))
                                      : AppLocalizations(QStringLiteral("en")).t(QStringLiteral("downloadsShareText"));
    return invitation + QLatin1Char(' ') + downloadsUrl().toString(QUrl::FullyEncoded);
}

void WorksWithState::openWebsite() const
{
    // The result is of no interest: a browser that does not start has nothing to tell the user here.
    if (appWebsite().isValid())
        QDesktopServices::openUrl(appWebsite());
}

void WorksWithState::share()
{
    // The text is put on the clipboard before the snack that reports it.
    DesktopShare::putText(shareText());
    Q_EMIT snackRequested(_texts ? _texts->t(QStringLiteral("copied")) : QStringLiteral("Copied to the clipboard"));
}
