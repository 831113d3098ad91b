#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

/**
 * The handle of one connecting dialog, which a pairing flow shows while it waits for a camera. The dialog cannot
 * be closed by an outside tap or Escape; its one button is cancel. The flow closes the dialog when its wait ends
 * and drops what the wait brought when the user cancelled.
 *
 * The view builds the dialog on shown() and calls attach() once it exists; the handle asks the view to take it
 * down with popRequested(). A close() that comes before the dialog exists is kept and pops it on attach, so a fast
 * answer never leaves a dialog behind.
 */
class LoadingHandle : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Shown by the pairing flows")
    Q_PROPERTY(QString message READ message CONSTANT)
    Q_PROPERTY(bool cancelled READ isCancelled NOTIFY closedChanged)
    Q_PROPERTY(bool closed READ isClosed NOTIFY closedChanged)

public:
    explicit LoadingHandle(QString message, QObject *parent = nullptr);

    const QString &message() const { return _message; }
    bool isCancelled() const { return _cancelled; }
    bool isClosed() const { return _closed; }
    bool isAttached() const { return _attached; }

    /// The dialog has been built.
    Q_INVOKABLE void attach();
    /// The dialog's view is gone (however it went); nothing is popped for it any more.
    Q_INVOKABLE void detach();
    /// The cancel button: the flow drops its result, and the dialog goes at once.
    Q_INVOKABLE void cancel();
    void close();

Q_SIGNALS:
    void closedChanged();
    /// The view takes the dialog down.
    void popRequested();

private:
    void _popIfVisible();

    QString _message;
    bool _cancelled = false;
    bool _closed = false;
    bool _attached = false;
    bool _popped = false;
};
