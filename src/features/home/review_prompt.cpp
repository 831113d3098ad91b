/*
 * Runs the question as a small state machine over _dialog. start() records the prompt and opens
 * the question; answerGood(), answerNeedsWork() and contact() act only while their own dialog is
 * open, so a late or repeated call changes nothing. Whichever way it ends, the dialog is back at
 * NoDialog before finished() goes out.
 */
#include "features/home/review_prompt.h"

#include <QDesktopServices>

#include "features/features_log.h"
#include "features/store_write.h"

ReviewPrompt::ReviewPrompt(QObject *parent)
    : QObject(parent)
{
}

void ReviewPrompt::setAppState(AppState *state)
{
    if (state == _appState)
        return;
    _appState = state;
    Q_EMIT appStateChanged();
}

void ReviewPrompt::setTexts(AppTexts *texts)
{
    if (texts == _texts)
        return;
    _texts = texts;
    Q_EMIT textsChanged();
}

QUrl ReviewPrompt::feedbackLink(const QString &text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    // The recipient is in the path: a bare "mailto:" parses, but its empty path gives no link.
    if (!url.isValid() || url.scheme().compare(QLatin1String("mailto"), Qt::CaseInsensitive) != 0 || url.path().isEmpty())
        return {};
    return url;
}

void ReviewPrompt::start()
{
    // The old value decides: the first call goes on, later ones return without a finished().
    if (std::exchange(_started, true))
        return;
    if (!_appState || !_appState->canShowReviewPrompt()) {
        finish();
        return;
    }
    // Unrecorded, the question would come back at every start; better to skip it this time.
    if (!StoreWrite::run("that the review prompt was shown", [this] { _appState->markReviewPromptShown(); })) {
        finish();
        return;
    }
    _lookup = _texts ? _texts->localizations() : AppLocalizations(QStringLiteral("en"));
    setDialog(QuestionDialog);
}

void ReviewPrompt::answerGood()
{
    if (_dialog != QuestionDialog)
        return;
    // Closed before the store is asked, so a dismiss() the view sends while taking the dialog down
    // finds NoDialog and does not finish a second time.
    setDialog(NoDialog);
    // Whatever goes wrong with the store ends in the thanks.
    if (_storeReview && _storeReview->isAvailable() && _storeReview->request()) {
        finish();
        return;
    }
    // No finish() yet: the thanks stay open until dismiss() ends the run.
    setDialog(ThanksDialog);
}

void ReviewPrompt::answerNeedsWork()
{
    if (_dialog == QuestionDialog)
        setDialog(FeedbackDialog);
}

void ReviewPrompt::dismiss()
{
    if (_dialog == NoDialog)
        return;
    setDialog(NoDialog);
    finish();
}

void ReviewPrompt::contact()
{
    if (_dialog != FeedbackDialog)
        return;
    setDialog(NoDialog);
    // A link that cannot be read or opened is not the user's business.
    const QUrl link = feedbackLink(_lookup ? _lookup->t(QStringLiteral("feedbackEmail")) : QString());
    if (link.isValid() && !QDesktopServices::openUrl(link))
        qCDebug(lcFeatures) << "the feedback mail could not be opened";
    finish();
}

void ReviewPrompt::setDialog(Dialog dialog)
{
    if (dialog == _dialog)
        return;
    _dialog = dialog;
    Q_EMIT dialogChanged();
}

void ReviewPrompt::finish()
{
    Q_EMIT finished();
}
