/*
 * Keeps the picked ids in step with the model's rows. toggle(), clear(), selectAll() and prune()
 * work out a new list and hand it to replace(), the one place that stores it and signals. A model
 * reset leads to prune(), so a reload of the list also updates the selection.
 */
#include "features/home/saved_camera_selection.h"

#include "features/features_log.h"
#include "features/store_write.h"

SavedCameraSelection::SavedCameraSelection(QObject *parent)
    : QObject(parent)
{
}

void SavedCameraSelection::setModel(SavedCamerasModel *model)
{
    if (model == _model)
        return;
    // The old model may live on; its resets must no longer prune a selection made for the new one.
    if (_model)
        disconnect(_model, nullptr, this, nullptr);
    _model = model;
    if (_model)
        connect(_model, &QAbstractItemModel::modelReset, this, &SavedCameraSelection::prune);
    // Ids picked in the previous model stay only if the new one shows them; with no model all go.
    prune();
    Q_EMIT modelChanged();
}

void SavedCameraSelection::toggle(const QString &streamId)
{
    QStringList ids = _ids;
    // With a, b picked, toggling a leaves b; toggling it again gives b, a, since a new pick goes
    // last.
    if (!ids.removeOne(streamId))
        ids << streamId;
    replace(std::move(ids));
}

void SavedCameraSelection::clear()
{
    replace({});
}

void SavedCameraSelection::selectAll()
{
    replace(_model ? _model->streamIds() : QStringList());
}

void SavedCameraSelection::deleteSelected()
{
    AppState *appState = _model ? _model->appState() : nullptr;
    if (!appState || _ids.isEmpty())
        return;
    // A copy, because clear() empties _ids before the store is asked to remove them. If the
    // removal fails, the selection stays cleared.
    const QStringList doomed = _ids;
    clear();
    AppTexts *texts = _model->texts();
    // The list shows what the store still holds; the snack says why the cameras may still be there.
    const bool removed = StoreWrite::run("the removal of saved cameras", [&] { appState->removeHistoryItems(doomed); },
        [this, texts](const QString &error) {
            if (texts)
                Q_EMIT snackRequested(texts->t(QStringLiteral("camerasDeleteFailed")) + QStringLiteral(": ") + error);
        });
    if (!removed)
        return;
    if (texts)
        Q_EMIT snackRequested(texts->t(QStringLiteral("camerasDeleted")));
}

void SavedCameraSelection::prune()
{
    if (_ids.isEmpty())
        return;
    const QStringList shown = _model ? _model->streamIds() : QStringList();
    QStringList kept;
    for (const QString &id : std::as_const(_ids)) {
        if (shown.contains(id))
            kept << id;
    }
    replace(std::move(kept));
}

void SavedCameraSelection::replace(QStringList ids)
{
    // Without this check each model reset would signal even when prune() dropped nothing.
    if (ids == _ids)
        return;
    _ids = std::move(ids);
    Q_EMIT selectionChanged();
}
