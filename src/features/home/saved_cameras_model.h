#pragma once

#include <QAbstractListModel>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include "core/app_state.h"
#include "core/app_texts.h"

/**
 * The saved cameras (`AppState::history`) for a list on the home screen, in the stored order; it follows every
 * change of the state. Roles: name, streamId, connectionMethod, item (the StreamHistoryItem the viewer opens), and
 * the row's display texts in the language of `texts` (SavedCameraRow): title, subtitle (the compact line),
 * childName, methodLabel, methodIcon, localAddress, timeLabel, thumbnail (a data: URL or empty).
 */
class SavedCamerasModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppState *appState READ appState WRITE setAppState NOTIFY appStateChanged)
    Q_PROPERTY(AppTexts *texts READ texts WRITE setTexts NOTIFY textsChanged)
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role {
        NameRole = Qt::UserRole + 1,
        StreamIdRole,
        ConnectionMethodRole,
        ItemRole,
        TitleRole,
        SubtitleRole,
        ChildNameRole,
        MethodLabelRole,
        MethodIconRole,
        LocalAddressRole,
        TimeLabelRole,
        ThumbnailRole,
    };

    explicit SavedCamerasModel(QObject *parent = nullptr);

    AppState *appState() const { return _appState; }
    void setAppState(AppState *state);
    AppTexts *texts() const { return _texts; }
    void setTexts(AppTexts *texts);
    /// The stream ids of the rows, in order.
    QStringList streamIds() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void appStateChanged();
    void textsChanged();
    void countChanged();

private:
    void reload();

    QVariant displayText(const StreamHistoryItem &item, int role) const;

    QPointer<AppState> _appState;
    QPointer<AppTexts> _texts;
    QMetaObject::Connection _languageSubscription;
    QList<StreamHistoryItem> _items;
    QMetaObject::Connection _subscription;
};
