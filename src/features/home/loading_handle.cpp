#include "features/home/loading_handle.h"

LoadingHandle::LoadingHandle(QString message, QObject *parent)
    : QObject(parent)
    , _message(std::move(message))
{
}

void LoadingHandle::attach()
{
    _attached = true;
    if (_closed)
        _popIfVisible();
}

void LoadingHandle::detach()
{
    _attached = false;
}

void LoadingHandle::cancel()
{
    if (_closed)
        return;
    _cancelled = true;
    close();
}

void LoadingHandle::close()
{
    if (_closed)
        return;
    _closed = true;
    Q_EMIT closedChanged();
    _popIfVisible();
}

void LoadingHandle::_popIfVisible()
{
    // Once: a second pop would take down whatever the view shows below the dialog.
    if (!_attached || _popped)
        return;
    _popped = true;
    Q_EMIT popRequested();
}
