#pragma once

#include <memory>

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "features/startup/intro_timer.h"

class AppState;
class AppTexts;

/**
 * What the start-up gate shows: the brand intro until the intro has been on screen for kIntroMinimumMs and the
 * app state has loaded (both, in either order), then the onboarding while it has not been completed, else the
 * home screen. The gate never returns to the intro; afterwards it follows `onboardingSeen` both ways.
 * `upcomingPage` is the page the intro gives way to, known as soon as the state has loaded (Intro before that), so
 * the view can prepare it while the intro still shows.
 *
 * Lives on the UI thread; made by the app shell. Destroying it cancels its timer.
 */
class StartupGateState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the app shell")
    Q_PROPERTY(Page page READ page NOTIFY pageChanged)
    Q_PROPERTY(bool introElapsed READ introElapsed NOTIFY pageChanged)
    Q_PROPERTY(Page upcomingPage READ upcomingPage NOTIFY upcomingPageChanged)
    Q_PROPERTY(QString featureText READ featureText NOTIFY featureTextChanged)

public:
    enum class Page { Intro, Onboarding, Home };
    Q_ENUM(Page)

    static constexpr int kIntroMinimumMs = 1200;
    static constexpr int kFeatureCount = 6;

    /// `timer` defaults to a real one; the feature card is chosen at random once, here.
    StartupGateState(AppState &state, AppTexts &texts, std::unique_ptr<IntroTimer> timer = {},
                     QObject *parent = nullptr);
    ~StartupGateState() override;

    /// Starts the intro's minimum time; called when the intro first shows. Later calls change nothing.
    Q_INVOKABLE void start();

    Page page() const { return _page; }
    bool introElapsed() const { return _introElapsed; }
    Page upcomingPage() const { return _upcomingPage; }
    int featureIndex() const { return _featureIndex; }
    /// The feature card's sentence in the current language.
    QString featureText() const;
    /// Once, after a load that kept stored data aside it could not read: the sentence that tells the user so and
    /// where it was kept, in the current language. Empty at every other call.
    Q_INVOKABLE QString takeUnreadableDataNotice();

Q_SIGNALS:
    void pageChanged();
    void upcomingPageChanged();
    void featureTextChanged();

private:
    void onIntroTimerFired();
    void updatePage();

    AppState &_state;
    AppTexts &_texts;
    std::unique_ptr<IntroTimer> _timer;
    bool _started = false;
    bool _introElapsed = false;
    int _featureIndex = 0;
    Page _page = Page::Intro;
    Page _upcomingPage = Page::Intro;
};
