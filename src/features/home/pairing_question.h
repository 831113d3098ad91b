#pragma once

#include <functional>
#include <optional>

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

/// What the user gave a pairing question: the picked option, a yes, or the two fields of a form.
struct PairingAnswer
{
    int option = -1;
    bool yes = false;
    QString first;
    QString second;
};

/**
 * One question a pairing flow asks the user: a sheet or dialog of the home screen, or a screen pushed above it,
 * which the view shows and answers through this object. The flow waits for the answer; tests answer it directly.
 *
 * Choices (the add-camera sheet, the route choice) are answered with choose(); confirmations (the custom server,
 * the direct route) with confirm(); forms (the typed address, the manual code) and pushed screens (the QR scanner,
 * the LAN search) with submit(). Any other way of closing is dismiss(), which gives no answer. The first answer
 * counts; the view takes its dialog down on answered(), and deletes the question once the dialog is gone.
 */
class PairingQuestion : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Asked by the pairing flows")
    Q_PROPERTY(Kind kind READ kind CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString text READ text CONSTANT)
    /// For choices: one map per option with "icon", "title" and "subtitle", in order.
    Q_PROPERTY(QVariantList options READ options CONSTANT)

public:
    enum class Kind {
        AddCamera, ///< the add-camera sheet
        RouteChoice,
        CustomServer, ///< confirm opening a custom server's playback page
        DirectRoute, ///< the direct route cannot be used here; yes leads to the typed address
        LocalAddress, ///< form: address and pairing code
        ManualCode, ///< form: stream id or link, and the optional code
        QrScanner, ///< the scanner screen is pushed; it closes with a text or nothing
        LocalSearch, ///< the LAN search screen is pushed; it closes with a pairing text or nothing
        LinkUnreachable, ///< a link's camera could not be reached; yes tries again
    };
    Q_ENUM(Kind)
    using Done = std::function<void(std::optional<PairingAnswer>)>;

    PairingQuestion(Kind kind, QString title, QString text, QVariantList options, Done done, QObject *parent = nullptr);

    Kind kind() const { return _kind; }
    const QString &title() const { return _title; }
    const QString &text() const { return _text; }
    const QVariantList &options() const { return _options; }
    bool isAnswered() const { return !_done; }

    Q_INVOKABLE void choose(int option);
    Q_INVOKABLE void confirm(bool yes);
    Q_INVOKABLE void submit(const QString &first, const QString &second = QString());
    Q_INVOKABLE void dismiss();
    /// The view is done with the question: a question still open is dismissed, and the question goes.
    Q_INVOKABLE void release();

Q_SIGNALS:
    void answered();

private:
    void _finish(std::optional<PairingAnswer> answer);

    Kind _kind;
    QString _title;
    QString _text;
    QVariantList _options;
    Done _done;
};
