#pragma once

#include <functional>
#include <optional>

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

/**
 * One dialog about the camera's routes, shown by the view as a modal dialog and answered through it.
 *
 * A confirmation has a cancel button (answer false) and a continue button (answer true); closing it any other way
 * answers nothing. A direct-route dialog (the information about the direct route, or its failure) has a button that
 * leads to the manual connection help and an OK button; however it closes, the flow behind it goes on.
 * The first answer counts; the view closes the dialog on answered().
 */
class RouteQuestion : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Asked by the camera screen and its routes sheet")
    Q_PROPERTY(Kind kind READ kind CONSTANT)
    /// Cancel and continue; else the direct route's manual-help and OK buttons.
    Q_PROPERTY(bool confirmation READ isConfirmation CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString text READ text CONSTANT)

public:
    enum class Kind { Confirmation, DirectConnection };
    Q_ENUM(Kind)
    using Done = std::function<void(std::optional<bool>)>;

    RouteQuestion(Kind kind, const QString &title, const QString &text, Done done, QObject *parent = nullptr)
        : QObject(parent)
        , _kind(kind)
        , _title(title)
        , _text(text)
        , _done(std::move(done))
    {
    }

    Kind kind() const { return _kind; }
    bool isConfirmation() const { return _kind == Kind::Confirmation; }
    const QString &title() const { return _title; }
    const QString &text() const { return _text; }
    bool isAnswered() const { return !_done; }

    /// Continue (true) or cancel (false) of a confirmation; any button of a direct-route dialog.
    Q_INVOKABLE void answer(bool value) { _finish(value); }
    /// Closed without a button (outside tap, Escape, the screen going away).
    Q_INVOKABLE void dismiss() { _finish(std::nullopt); }

Q_SIGNALS:
    void answered();

private:
    void _finish(std::optional<bool> value)
    {
        if (Done done = std::move(_done)) {
            _done = nullptr;
            done(value);
            Q_EMIT answered();
        }
    }

    Kind _kind;
    QString _title;
    QString _text;
    Done _done;
};
