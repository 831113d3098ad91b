#pragma once

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "core/app_state.h"
#include "core/app_texts.h"

/**
 * The first-run introduction: four pages (the product, QR pairing, alerts, talk-back), the page in view, and the
 * two buttons. Skip, and the primary button on the last page, complete the onboarding; on an earlier page the
 * primary button asks the view to move on one page. The page index lives only here, so the screen starts on the
 * first page each time it is made.
 *
 * Made inline by its view; `appState` and `texts` come from the app shell. UI thread.
 */
class OnboardingScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppState *appState READ appState WRITE setAppState NOTIFY appStateChanged)
    Q_PROPERTY(AppTexts *texts READ texts WRITE setTexts NOTIFY textsChanged)
    Q_PROPERTY(int pageIndex READ pageIndex WRITE setPageIndex NOTIFY pageIndexChanged)
    Q_PROPERTY(int pageCount READ pageCount CONSTANT)
    Q_PROPERTY(bool lastPage READ lastPage NOTIFY pageIndexChanged)
    /// One map per page: title, body, icon (an icon name, empty for the brand page), brand (bool).
    Q_PROPERTY(QVariantList pages READ pages NOTIFY textsChanged)
    Q_PROPERTY(QString primaryText READ primaryText NOTIFY primaryTextChanged)
    Q_PROPERTY(QString skipText READ skipText NOTIFY textsChanged)

public:
    static constexpr int kPageCount = 4;

    explicit OnboardingScreenState(QObject *parent = nullptr);

    AppState *appState() const { return _appState; }
    void setAppState(AppState *state);
    AppTexts *texts() const { return _texts; }
    void setTexts(AppTexts *texts);

    int pageIndex() const { return _pageIndex; }
    /// The page now in the centre of the view (after a swipe or an animated move); clamped to the pages.
    void setPageIndex(int index);
    int pageCount() const { return kPageCount; }
    bool lastPage() const { return _pageIndex == kPageCount - 1; }

    QVariantList pages() const;
    QString primaryText() const;
    QString skipText() const;

    /// The primary button: the next page, or completing the onboarding on the last one.
    Q_INVOKABLE void advance();
    /// Completes the onboarding from any page.
    Q_INVOKABLE void skip();

Q_SIGNALS:
    void appStateChanged();
    void textsChanged();
    void pageIndexChanged();
    void primaryTextChanged();
    /// The view should move to `index`, animated; it reports arrival through pageIndex.
    void pageRequested(int index);

private:
    QString text(const char *key) const;
    void finish();

    QPointer<AppState> _appState;
    QPointer<AppTexts> _texts;
    int _pageIndex = 0;
};
