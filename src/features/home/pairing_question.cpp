/*
 * Turns whatever the view reports into at most one call of the flow's callback: choose(),
 * confirm(), submit() and dismiss() end in _finish(), which empties _done, so later calls do
 * nothing.
 */
#include "features/home/pairing_question.h"

PairingQuestion::PairingQuestion(
    Kind kind, QString title, QString text, QVariantList options, Done done, QObject *parent)
    : QObject(parent)
    , _kind(kind)
    , _title(std::move(title))
    , _text(std::move(text))
    , _options(std::move(options))
    , _done(std::move(done))
{
}

void PairingQuestion::choose(int option)
{
    // An index the view cannot have offered closes the question like a dismissal.
    if (option < 0 || option >= _options.size())
        return _finish(std::nullopt);
    _finish(PairingAnswer { .option = option });
}

void PairingQuestion::confirm(bool yes)
{
    _finish(PairingAnswer { .yes = yes });
}

void PairingQuestion::submit(const QString &first, const QString &second)
{
    _finish(PairingAnswer { .first = first, .second = second });
}

void PairingQuestion::dismiss()
{
    _finish(std::nullopt);
}

void PairingQuestion::release()
{
    // Dismissed first, so a flow still waiting hears of the close before the object goes.
    dismiss();
    deleteLater();
}

void PairingQuestion::_finish(std::optional<PairingAnswer> answer)
{
    if (Done done = std::move(_done)) {
        // A moved-from std::function has no specified state; the explicit null makes isAnswered()
        // true already while the callback runs.
        _done = nullptr;
        done(std::move(answer));
        Q_EMIT answered();
    }
}
