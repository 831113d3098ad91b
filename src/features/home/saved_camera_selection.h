#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include "features/home/saved_cameras_model.h"

/**
 * The saved cameras picked for deletion in the home list: a set of stream ids, in the order they were picked.
 * Selection mode lasts while it is not empty. Every change of the list drops ids whose cameras are gone, so a
 * camera removed elsewhere leaves the selection by itself. Nothing of it is stored.
 */
class SavedCameraSelection : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(SavedCamerasModel *model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(QStringList selectedIds READ selectedIds NOTIFY selectionChanged)
    Q_PROPERTY(int count READ count NOTIFY selectionChanged)
    Q_PROPERTY(bool selectionMode READ selectionMode NOTIFY selectionChanged)

public:
    explicit SavedCameraSelection(QObject *parent = nullptr);

    SavedCamerasModel *model() const { return _model; }
    void setModel(SavedCamerasModel *model);
    const QStringList &selectedIds() const { return _ids; }
    int count() const { return int(_ids.size()); }
    bool selectionMode() const { return !_ids.isEmpty(); }

    Q_INVOKABLE bool isSelected(const QString &streamId) const { return _ids.contains(streamId); }
    Q_INVOKABLE void toggle(const QString &streamId);
    Q_INVOKABLE void clear();
    /// Exactly the cameras the list shows.
    Q_INVOKABLE void selectAll();
    /// The confirmed delete: the selection is cleared first, then the cameras and their codes are removed. A store
    /// that fails says so in a snack instead of the usual one.
    Q_INVOKABLE void deleteSelected();

Q_SIGNALS:
    void modelChanged();
    void selectionChanged();
    /// A snack bar's text: "camerasDeleted", or the failure.
    void snackRequested(const QString &text);

private:
    void prune();
    void replace(QStringList ids);

    QPointer<SavedCamerasModel> _model;
    QStringList _ids;
};
