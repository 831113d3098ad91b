#pragma once

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include "features/viewer/controls/viewer_controls.h"

/**
 * The controls sheet's buttons for the view, rebuilt from the screen's state on every change. Rows keep their
 * place while their count stays, so a status that changes a look repaints that button only.
 * Roles: name, labelKey, literalLabel, icon, look ("normal", "highlighted", "muted", "dimmed"), acts.
 */
class ViewerControlsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Kept by the viewer screen's state")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { NameRole = Qt::UserRole + 1, LabelKeyRole, LiteralLabelRole, IconRole, LookRole, ActsRole };

    explicit ViewerControlsModel(QObject *parent = nullptr);

    void update(const ViewerControlInputs &inputs);
    const QList<ViewerControl> &controls() const { return _controls; }
    /// The button of that name, or null.
    const ViewerControl *find(const QString &name) const;
    int count() const { return int(_controls.size()); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    static QString lookName(ViewerControlLook look);

Q_SIGNALS:
    void countChanged();

private:
    QList<ViewerControl> _controls;
};
