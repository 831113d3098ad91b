/*
 * Runs one question as a small state machine in which the dialog can open the scanner and an empty
 * scan leads back to the dialog. Each close report counts only in its own phase, so a late or
 * repeated one changes nothing.
 */
#include "features/pairing/pairing_code_prompt.h"

PairingCodePrompt::PairingCodePrompt(Answered answered, QObject *parent)
    : QObject(parent)
    , _answered(std::move(answered))
{
}

void PairingCodePrompt::setText(const QString &text)
{
    if (_text == text)
        return;
    _text = text;
    Q_EMIT textChanged();
}

void PairingCodePrompt::dialogClosed(const QVariant &result)
{
    if (_phase != Phase::Dialog)
        return;
    if (!result.isValid() || result.isNull())
        return _finish(std::nullopt);
    const QString text = result.toString();
    if (text == QLatin1String(kScanMarker))
        return _setPhase(Phase::Scanner);
    _finish(text.trimmed());
}

void PairingCodePrompt::scannerClosed(const QString &scanned)
{
    if (_phase != Phase::Scanner)
        return;
    const QString trimmed = scanned.trimmed();
    if (!trimmed.isEmpty())
        return _finish(trimmed);
    _setPhase(Phase::Dialog);
}

void PairingCodePrompt::_setPhase(Phase phase)
{
    if (_phase == phase)
        return;
    _phase = phase;
    Q_EMIT phaseChanged();
}

void PairingCodePrompt::_finish(std::optional<QString> answer)
{
    // The callback leaves the member before Done is announced, so no second call can answer again;
    // listeners of phaseChanged run before the asker gets its answer.
    Answered answered = std::move(_answered);
    _answered = nullptr;
    _setPhase(Phase::Done);
    if (answered)
        answered(std::move(answer));
}
