/*
 * Decides which start-up page shows, from the intro timer and the app state. Both the timer's
 * fired() and the state's changed() lead to updatePage(), which works out the pages anew and
 * signals only real changes, so the two may come in any order. It also supplies the translated
 * feature sentence and the notice about stored data that could not be read.
 */
#include "features/startup/startup_gate_state.h"

#include <QRandomGenerator>

#include "core/app_state.h"
#include "core/app_texts.h"

#include <QStringList>

// A null timer is replaced by a real one. The pages are not worked out here: both stay Intro until
// the state changes or the timer fires, even if the state is already loaded.
StartupGateState::StartupGateState(AppState &state, AppTexts &texts, std::unique_ptr<IntroTimer> timer,
                                   QObject *parent)
    : QObject(parent)
    , _state(state)
    , _texts(texts)
    , _timer(timer ? std::move(timer) : std::make_unique<IntroTimer>())
    , _featureIndex(int(QRandomGenerator::global()->bounded(kFeatureCount)))
{
    connect(_timer.get(), &IntroTimer::fired, this, &StartupGateState::onIntroTimerFired);
    connect(&_state, &AppState::changed, this, &StartupGateState::updatePage);
    connect(&_texts, &AppTexts::languageChanged, this, &StartupGateState::featureTextChanged);
}

StartupGateState::~StartupGateState()
{
    // Cut off first, so that nothing the timer emits while it is cancelled or destroyed reaches
    // this half-destroyed object.
    _timer->disconnect(this);
    _timer->cancel();
}

void StartupGateState::start()
{
    // Without this guard a second call would restart the countdown and lengthen the intro.
    if (_started)
        return;
    _started = true;
    _timer->start(kIntroMinimumMs);
}

QString StartupGateState::featureText() const
{
    // The index runs from 0 to 5, so index 0 gives startupFeature1. Raising kFeatureCount without
    // adding keys would leave null entries at the end.
    static const char *const kFeatureKeys[kFeatureCount] = {"startupFeature1", "startupFeature2", "startupFeature3",
                                                            "startupFeature4", "startupFeature5", "startupFeature6"};
    return _texts.t(QLatin1String(kFeatureKeys[_featureIndex]));
}

QString StartupGateState::takeUnreadableDataNotice()
{
    // Asked before anything else is read; without a pending notice the result is empty.
    if (!_state.takeUnreadableDataNotice())
        return {};
    const QString language = _texts.language();
    const QString file = _state.preferenceFilePath();
    QStringList sentences;
    // The checks below are independent, so one notice can hold up to three paragraphs: the file
    // set aside, the unreadable entries, and the folder that cannot be written.
    if (!_state.setAsidePreferenceFile().isEmpty()) {
        sentences.append(AppTexts::fill(_texts.t(QStringLiteral("storeFileSetAside")),
                                        {{QStringLiteral("file"), _state.setAsidePreferenceFile()}}, language));
    }
    // Kept and not kept exclude each other; only the kept case can name the places where the data
    // went.
    if (!_state.unreadableData().isEmpty() && _state.unreadableDataKeptAside()) {
        QStringList places;
        for (const AppState::UnreadableData &data : _state.unreadableData())
            places.append(data.keptAs);
        sentences.append(AppTexts::fill(_texts.t(QStringLiteral("unreadableDataKept")),
                                        {{QStringLiteral("file"), file},
                                         {QStringLiteral("keys"), places.join(QStringLiteral(", "))}},
                                        language));
    } else if (!_state.unreadableData().isEmpty()) {
        sentences.append(AppTexts::fill(_texts.t(QStringLiteral("unreadableDataNotKept")),
                                        {{QStringLiteral("file"), file}}, language));
    }
    if (!_state.notWritableFolder().isEmpty()) {
        sentences.append(AppTexts::fill(_texts.t(QStringLiteral("profileFolderNotWritable")),
                                        {{QStringLiteral("folder"), _state.notWritableFolder()}}, language));
    }
    return sentences.join(QStringLiteral("\n\n"));
}

void StartupGateState::onIntroTimerFired()
{
    _introElapsed = true;
    updatePage();
}

void StartupGateState::updatePage()
{
    const Page upcoming = !_state.loaded() ? Page::Intro : _state.onboardingSeen() ? Page::Home : Page::Onboarding;
    // Loaded after 400 ms with onboarding seen, upcoming is Home while next stays Intro; the timer
    // at 1200 ms then makes next Home. Loaded only after 2000 ms, the timer changes neither page
    // and both switch at the load.
    const Page next = _introElapsed ? upcoming : Page::Intro;
    // Announced before the page itself, so a view hears what to prepare before it has to show it.
    if (upcoming != _upcomingPage) {
        _upcomingPage = upcoming;
        Q_EMIT upcomingPageChanged();
    }
    if (next == _page)
        return;
    _page = next;
    Q_EMIT pageChanged();
}
