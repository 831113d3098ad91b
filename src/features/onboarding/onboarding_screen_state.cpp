/*
 * Drives a short paged introduction. The page index follows the view: advance() only asks for the
 * next page, and the index changes when the view reports back through setPageIndex(). Texts are
 * looked up at each read, so a language change needs only the notify signal.
 */
#include "features/onboarding/onboarding_screen_state.h"

#include <algorithm>

#include <QVariantMap>

#include "features/features_log.h"
#include "features/store_write.h"

OnboardingScreenState::OnboardingScreenState(QObject *parent)
    : QObject(parent)
{
    // The primary text depends on both the language and the page, so either change has to announce
    // it, and a property can name only one notify signal.
    connect(this, &OnboardingScreenState::textsChanged, this, &OnboardingScreenState::primaryTextChanged);
    connect(this, &OnboardingScreenState::pageIndexChanged, this, &OnboardingScreenState::primaryTextChanged);
}

void OnboardingScreenState::setAppState(AppState *state)
{
    if (_appState == state)
        return;
    _appState = state;
    Q_EMIT appStateChanged();
}

void OnboardingScreenState::setTexts(AppTexts *texts)
{
    if (_texts == texts)
        return;
    // Without this a replaced texts object would still announce its language changes here.
    if (_texts)
        _texts->disconnect(this);
    _texts = texts;
    if (_texts)
        connect(_texts, &AppTexts::languageChanged, this, &OnboardingScreenState::textsChanged);
    Q_EMIT textsChanged();
}

void OnboardingScreenState::setPageIndex(int index)
{
    // Clamped before the comparison: index 7 becomes 3, and on page 3 that is no change and emits
    // nothing.
    index = std::clamp(index, 0, kPageCount - 1);
    if (index == _pageIndex)
        return;
    _pageIndex = index;
    Q_EMIT pageIndexChanged();
}

QString OnboardingScreenState::text(const char *key) const
{
    const QString name = QLatin1String(key);
    // Without texts the key itself is shown, such as "next".
    return _texts ? _texts->t(name) : name;
}

// The number of pages built here must equal kPageCount, which lastPage() and the clamp in
// setPageIndex() rely on.
QVariantList OnboardingScreenState::pages() const
{
    auto page = [](const QString &title, const QString &body, const QString &icon) {
        return QVariantMap{{QStringLiteral("title"), title},
                           {QStringLiteral("body"), body},
                           {QStringLiteral("icon"), icon},
                           {QStringLiteral("brand"), icon.isEmpty()}};
    };
    // The product name is a name, not a text to translate.
    return {page(QStringLiteral("Velmora"), text("brandTagline"), QString()),
            page(text("onboardingPairTitle"), text("onboardingPairBody"), QStringLiteral("qr_code_2")),
            page(text("onboardingAlertsTitle"), text("onboardingAlertsBody"), QStringLiteral("notifications_active")),
            page(text("onboardingTalkTitle"), text("onboardingTalkBody"), QStringLiteral("record_voice_over"))};
}

QString OnboardingScreenState::primaryText() const
{
    return lastPage() ? text("start") : text("next");
}

QString OnboardingScreenState::skipText() const
{
    return text("skip");
}

void OnboardingScreenState::advance()
{
    // The index does not move here, so a second press before the view reports its arrival asks for
    // the same page again.
    if (lastPage())
        finish();
    else
        Q_EMIT pageRequested(_pageIndex + 1);
}

void OnboardingScreenState::skip()
{
    finish();
}

void OnboardingScreenState::finish()
{
    if (!_appState) {
        qCWarning(lcFeatures) << "Onboarding finished without an app state";
        return;
    }
    // Stored again each time: finishing twice is harmless. A store that refuses the write is reported here
    // rather than thrown through the event loop; the state then does not notify, so the screen stays.
    StoreWrite::run("that the onboarding was seen", [this] { _appState->completeOnboarding(); });
}
