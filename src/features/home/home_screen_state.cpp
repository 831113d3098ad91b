/*
 * Keeps the home screen's tab, title and add button in step with the app state, and runs the start
 * tasks in order. runStartTasks() starts the link intake, whose startLinksHandled leads to
 * askForReview(); the view's reviewPromptAnswered() then gives the coach its turn. Flags make sure
 * that each of these stages passes only once.
 */
#include "features/home/home_screen_state.h"

#include <QDesktopServices>

#include "platform/server_defaults.h"

HomeScreenState::HomeScreenState(QObject *parent)
    : QObject(parent)
{
    // The coach listens to this object's own signals, so the other methods only emit them and
    // never call it for its turn or its removal.
    connect(this, &HomeScreenState::homeCoachDue, &_coach, &HomeCoach::maybeShow);
    connect(this, &HomeScreenState::homeCoachRemovalRequested, &_coach, &HomeCoach::remove);
}

void HomeScreenState::setAppState(AppState *state)
{
    if (state == _appState)
        return;
    // Without this the previous state would go on driving followState() beside the new one.
    QObject::disconnect(_stateSubscription);
    _appState = state;
    _coach.setAppState(state);
    if (state)
        _stateSubscription = connect(state, &AppState::changed, this, &HomeScreenState::followState);
    followState();
    Q_EMIT appStateChanged();
}

void HomeScreenState::setTexts(AppTexts *texts)
{
    if (texts == _texts)
        return;
    QObject::disconnect(_languageSubscription);
    _texts = texts;
    if (texts)
        _languageSubscription = connect(texts, &AppTexts::languageChanged, this, &HomeScreenState::titleChanged);
    Q_EMIT textsChanged();
    Q_EMIT titleChanged();
}

void HomeScreenState::setLinks(HomeLinkIntake *links)
{
    if (links == _links)
        return;
    // A replaced intake must no longer switch the tab or set off the review prompt.
    if (_links)
        disconnect(_links, nullptr, this, nullptr);
    _links = links;
    if (_links) {
        // In one step, before the link connects: the Home tab, and no coach over it.
        connect(_links, &HomeLinkIntake::homeTabRequested, this, [this] {
            selectTab(HomeTab);
            Q_EMIT homeCoachRemovalRequested();
        });
        connect(_links, &HomeLinkIntake::startLinksHandled, this, &HomeScreenState::askForReview);
    }
    Q_EMIT linksChanged();
}

void HomeScreenState::selectTab(int index)
{
    // An index outside 0 to 3 is ignored rather than clamped, so the selected tab is always one of
    // the enum's values.
    if (index < 0 || index >= kTabCount || index == _selectedTab)
        return;
    _selectedTab = index;
    _coach.setHomeTabSelected(index == HomeTab);
    Q_EMIT selectedTabChanged();
    Q_EMIT titleChanged();
    // The add button depends on the tab as well as the history, so leaving the Home tab hides it
    // and returning brings it back.
    followState();
}

QString HomeScreenState::title() const
{
    if (_selectedTab == HomeTab)
        return QStringLiteral("Velmora");
    return _texts ? _texts->t(tabLabelKey(_selectedTab)) : QString();
}

bool HomeScreenState::showsAddButton() const
{
    return _showsAddButton;
}

QString HomeScreenState::tabLabelKey(int index)
{
    switch (index) {
    case BabyTrackerTab:
        return QStringLiteral("babyTracker");
    case RecordingsTab:
        return QStringLiteral("recordings");
    case WorksWithTab:
        return QStringLiteral("worksWith");
    default:
        return QStringLiteral("home");
    }
}

QString HomeScreenState::tabIcon(int index, bool selected)
{
    QString name;
    switch (index) {
    case BabyTrackerTab:
        name = QStringLiteral("child_care");
        break;
    case RecordingsTab:
        name = QStringLiteral("video_library");
        break;
    case WorksWithTab:
        name = QStringLiteral("devices");
        break;
    default:
        name = QStringLiteral("home");
        break;
    }
    return selected ? name : name + QStringLiteral("_outlined");
}

QUrl HomeScreenState::siteUrl(const QString &path)
{
    // The paths bring their own leading slash, so the base loses all of its trailing ones and the
    // two join with exactly one.
    QString base = ServerDefaults::siteBase();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    const QUrl url(base + path, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // Strict parsing alone would still accept a relative address or another scheme, such as file;
    // these checks turn both into an invalid URL, which openExternalSite() does not open.
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return {};
    return url;
}

void HomeScreenState::openExternalSite(const QString &path)
{
    const QUrl url = siteUrl(path);
    if (url.isValid())
        QDesktopServices::openUrl(url);
}

void HomeScreenState::runStartTasks()
{
    // The flag is set before the intake starts, because startLinksHandled can arrive within that
    // call and askForReview() ignores it while the flag is unset.
    if (std::exchange(_startTasksRun, true))
        return;
    // The phone's home-screen launch action comes first on phones; this edition never has one.
    if (_links)
        _links->start();
    else
        askForReview();
}

void HomeScreenState::askForReview()
{
    if (!_startTasksRun || _reviewAsked)
        return;
    _reviewAsked = true;
    // Set before the signal, since the view may answer while it is being sent and
    // reviewPromptAnswered() drops an answer that nothing is waiting for.
    _reviewPending = true;
    Q_EMIT reviewPromptDue();
}

void HomeScreenState::reviewPromptAnswered()
{
    if (!std::exchange(_reviewPending, false))
        return;
    Q_EMIT homeCoachDue();
}

void HomeScreenState::followState()
{
    // Compared with the stored value, so a state change that leaves the button as it was sends no
    // signal.
    const bool shows = _selectedTab == HomeTab && _appState && !_appState->history().isEmpty();
    if (shows == _showsAddButton)
        return;
    _showsAddButton = shows;
    Q_EMIT showsAddButtonChanged();
}
