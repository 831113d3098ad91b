#pragma once

#include <functional>
#include <optional>

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

/**
 * Asks for a camera's pairing code: the code dialog, and the QR scanner it can open. The field's text lives here
 * for the whole question, so what was typed before a scan is still in the field when the dialog comes back.
 *
 * The view shows the dialog while `phase` is Dialog and the scanner while it is Scanner, and reports how each
 * closed. The answer (trimmed, possibly empty) or no answer goes to the asker once; the view takes everything
 * down when `phase` is Done.
 */
class PairingCodePrompt : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Asked by the LAN search screen")
    Q_PROPERTY(Phase phase READ phase NOTIFY phaseChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QString scanMarker READ scanMarker CONSTANT)

public:
    /// What the dialog's scan button closes it with.
    static constexpr const char *kScanMarker = "__scan_pairing_qr__";

    enum class Phase { Dialog, Scanner, Done };
    Q_ENUM(Phase)
    using Answered = std::function<void(std::optional<QString>)>;

    explicit PairingCodePrompt(Answered answered, QObject *parent = nullptr);

    Phase phase() const { return _phase; }
    const QString &text() const { return _text; }
    static QString scanMarker() { return QString::fromLatin1(kScanMarker); }
    void setText(const QString &text);

    /// The dialog closed: with the field's text (connect, or the field submitted), the scan marker, or nothing
    /// (an undefined or null value: cancel, Escape, a press outside).
    Q_INVOKABLE void dialogClosed(const QVariant &result);
    /// The scanner closed, with what it read (nothing in this edition).
    Q_INVOKABLE void scannerClosed(const QString &scanned = QString());

Q_SIGNALS:
    void phaseChanged();
    void textChanged();

private:
    void _setPhase(Phase phase);
    void _finish(std::optional<QString> answer);

    Answered _answered;
    Phase _phase = Phase::Dialog;
    QString _text;
};
