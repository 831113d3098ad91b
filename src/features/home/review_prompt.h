#pragma once

#include <memory>
#include <optional>

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include "core/app_localizations.h"
#include "core/app_state.h"
#include "core/app_texts.h"
#include "platform/store_review.h"

/**
 * Asks once per installation, from the second start on, whether the user is happy with the app. The question is
 * recorded as asked before it shows, so quitting with it open never brings it back. "Good" asks the store for a
 * review, or thanks the user where there is no store to ask; "needs work" offers a prepared feedback mail.
 * finished() says that the question and any dialog after it are over (or that there was nothing to ask).
 */
class ReviewPrompt : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppState *appState READ appState WRITE setAppState NOTIFY appStateChanged)
    Q_PROPERTY(AppTexts *texts READ texts WRITE setTexts NOTIFY textsChanged)
    Q_PROPERTY(Dialog dialog READ dialog NOTIFY dialogChanged)

public:
    enum Dialog { NoDialog, QuestionDialog, ThanksDialog, FeedbackDialog };
    Q_ENUM(Dialog)

    explicit ReviewPrompt(QObject *parent = nullptr);

    AppState *appState() const { return _appState; }
    void setAppState(AppState *state);
    AppTexts *texts() const { return _texts; }
    void setTexts(AppTexts *texts);
    Dialog dialog() const { return _dialog; }
    /// The store to ask; the desktop's (none available) unless a test or a store build gives another.
    void setStoreReview(std::unique_ptr<StoreReview> review) { _storeReview = std::move(review); }

    /// The mail link of the feedback text: a "mailto" link or nothing. The app's own text, and the only link
    /// that is not a web page that the app hands to the desktop.
    static QUrl feedbackLink(const QString &text);

    Q_INVOKABLE void start();
    Q_INVOKABLE void answerGood();
    Q_INVOKABLE void answerNeedsWork();
    /// The open dialog closed without an answer (dismissed, Cancel, or OK on the thanks).
    Q_INVOKABLE void dismiss();
    /// The feedback dialog's contact button: closes it, then opens the mail.
    Q_INVOKABLE void contact();

Q_SIGNALS:
    void appStateChanged();
    void textsChanged();
    void dialogChanged();
    void finished();

private:
    void setDialog(Dialog dialog);
    void finish();

    QPointer<AppState> _appState;
    QPointer<AppTexts> _texts;
    std::unique_ptr<StoreReview> _storeReview = std::make_unique<DesktopStoreReview>();
    std::optional<AppLocalizations> _lookup; ///< the language of the moment the question opened
    Dialog _dialog = NoDialog;
    bool _started = false;
};
