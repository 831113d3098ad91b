#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "core/app_state.h"
#include "core/app_texts.h"
#include "features/recordings/capture_delete_step.h"
#include "features/recordings/capture_lister.h"
#include "features/recordings/captures_model.h"

/**
 * The recordings library's state: the last listing of the capture folders (made when the app state is first set,
 * on each refresh and after each delete), the child choice that filters it, the rows shown, and the delete and
 * share of a file. It keeps the listing and the choice; the rows follow every change of the app state or the
 * language. Declared inline: `RecordingsScreenState { appState: ...; texts: ... }`. UI thread.
 */
class RecordingsScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppState *appState READ appState WRITE setAppState NOTIFY appStateChanged)
    Q_PROPERTY(AppTexts *texts READ texts WRITE setTexts NOTIFY textsChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool empty READ empty NOTIFY emptyChanged)
    Q_PROPERTY(CapturesModel *model READ model CONSTANT)
    Q_PROPERTY(QVariantList childChoices READ childChoices NOTIFY childChoicesChanged)
    Q_PROPERTY(int childChoiceIndex READ childChoiceIndex NOTIFY childChoicesChanged)

public:
    explicit RecordingsScreenState(QObject *parent = nullptr);

    AppState *appState() const { return _appState; }
    void setAppState(AppState *state);
    AppTexts *texts() const { return _texts; }
    void setTexts(AppTexts *texts);

    bool loading() const { return _lister.running(); }
    bool empty() const { return !loading() && _model.rowCount() == 0; }
    CapturesModel *model() { return &_model; }
    /// "all", then one entry per child in their order: maps with "value" (an id or "all") and "text".
    QVariantList childChoices() const;
    /// The entry that filters: the chosen child, the current child when the chosen one is gone, or "all".
    int childChoiceIndex() const;
    const QString &childFilter() const { return _childFilter; }
    CaptureDeleteStep &deleteStep() { return _deleteStep; }

    /// Stores the choice ("all" or a child's id; empty counts as "all") and shows its files.
    Q_INVOKABLE void chooseChild(const QString &value);
    /// Lists the capture folders anew.
    Q_INVOKABLE void refresh();
    /// After the user confirmed: the row goes at once, the file a moment later.
    Q_INVOKABLE void deleteItem(const QString &path);
    /// The file and the product's name, as the viewer shares a capture.
    Q_INVOKABLE void shareItem(const QString &path);

Q_SIGNALS:
    void appStateChanged();
    void textsChanged();
    void loadingChanged();
    void emptyChanged();
    void childChoicesChanged();
    void snackBarRequested(const QString &text);
    void shareRequested(const QString &path, const QString &text);

private:
    QString text(const QString &key) const;
    void listed(const QList<CaptureItem> &items);
    void deleteFinished(const QString &path, const QString &error);
    void rebuild();
    void setEmpty();

    QPointer<AppState> _appState;
    QPointer<AppTexts> _texts;
    CaptureLister _lister;
    CaptureDeleteStep _deleteStep;
    CapturesModel _model;
    QList<CaptureItem> _items;
    QString _childFilter = QStringLiteral("all");
    bool _empty = true;
};
