/*
 * Exposes the built button list to the view as a flat list model. Each update builds a whole new
 * list and compares it with the one kept, then announces either a reset or just the rows that
 * differ.
 */
#include "features/viewer/controls/viewer_controls_model.h"

ViewerControlsModel::ViewerControlsModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void ViewerControlsModel::update(const ViewerControlInputs &inputs)
{
    QList<ViewerControl> next = ViewerControls::build(inputs);
    // A different count, as when the info button appears and 16 rows become 17, shifts the rows,
    // so comparing by position would be meaningless. The list may change only between the begin
    // and end calls, and the count is announced once the new list is in place.
    if (next.size() != _controls.size()) {
        beginResetModel();
        _controls = std::move(next);
        endResetModel();
        Q_EMIT countChanged();
        return;
    }
    for (qsizetype row = 0; row < next.size(); ++row) {
        if (next[row] == _controls[row])
            continue;
        // Stored before the signal, because views call data() while handling it.
        _controls[row] = next[row];
        const QModelIndex at = index(int(row));
        Q_EMIT dataChanged(at, at);
    }
}

// The pointer leads into the model's own list, so use it at once and do not keep it across an
// update().
const ViewerControl *ViewerControlsModel::find(const QString &name) const
{
    for (const ViewerControl &control : _controls) {
        if (control.name == name)
            return &control;
    }
    return nullptr;
}

int ViewerControlsModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a button, and buttons have no children.
    return parent.isValid() ? 0 : int(_controls.size());
}

QVariant ViewerControlsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= _controls.size())
        return {};
    const ViewerControl &control = _controls[index.row()];
    switch (role) {
    case NameRole:
        return control.name;
    case LabelKeyRole:
        return control.labelKey;
    case LiteralLabelRole:
        return control.literalLabel;
    case IconRole:
        return control.icon;
    case LookRole:
        return lookName(control.look);
    case ActsRole:
        return control.acts;
    default:
        return {};
    }
}

QHash<int, QByteArray> ViewerControlsModel::roleNames() const
{
    return { { NameRole, "name" }, { LabelKeyRole, "labelKey" }, { LiteralLabelRole, "literalLabel" },
        { IconRole, "icon" }, { LookRole, "look" }, { ActsRole, "acts" } };
}

// The switch has no default, so a compiler can warn when a new look lacks a name here.
QString ViewerControlsModel::lookName(ViewerControlLook look)
{
    switch (look) {
    case ViewerControlLook::Highlighted:
        return QStringLiteral("highlighted");
    case ViewerControlLook::Muted:
        return QStringLiteral("muted");
    case ViewerControlLook::Dimmed:
        return QStringLiteral("dimmed");
    case ViewerControlLook::Normal:
        break;
    }
    return QStringLiteral("normal");
}
