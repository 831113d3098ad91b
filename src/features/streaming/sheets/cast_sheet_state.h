#pragma once

#include <functional>
#include <set>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "services/casting/baby_cast_result.h"
#include "services/casting/baby_cast_service.h"

/**
 * The casting sheet: scans for casting targets with the camera screen's cast service, lets the user pick
 * several, casts the stream's web link to them and reports one result per target. It starts scanning when made.
 * Once the sheet is closed (dismiss()), late scan and cast answers are dropped; the service's open Cast sessions
 * keep running until stopped or the camera screen closes.
 */
class CastSheetState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the camera screen")
    Q_PROPERTY(bool scanning READ scanning NOTIFY changed)
    Q_PROPERTY(bool casting READ casting NOTIFY changed)
    Q_PROPERTY(QVariantList targets READ targets NOTIFY changed)
    Q_PROPERTY(bool canCast READ canCast NOTIFY changed)
    Q_PROPERTY(bool hasOpenSession READ hasOpenSession NOTIFY changed)
    Q_PROPERTY(bool hasConfiguredReceiver READ hasConfiguredReceiver CONSTANT)

public:
    using TextLookup = std::function<QString(const QString &key)>;

    /// `service` belongs to the camera screen; `webUrl` is the stream's web link.
    CastSheetState(BabyCastService *service, QString webUrl, TextLookup text, QObject *parent = nullptr);

    bool scanning() const { return _scanning; }
    bool casting() const { return _casting; }
    bool canCast() const { return !_casting && !_selected.empty(); }
    bool hasOpenSession() const { return _service && _service->openSessionCount() > 0; }
    bool hasConfiguredReceiver() const { return _service && _service->hasConfiguredReceiver(); }
    bool shown() const { return _shown; }
    const BabyCastTargetList &foundTargets() const { return _targets; }
    const std::set<QString> &selection() const { return _selected; }

    /// One map per target in list order: id, name, kind ("googleCast", "airPlay", "dlna"), kindName, subtitle,
    /// checked, video, and the media tooltips audioTooltip and videoTooltip.
    QVariantList targets() const;

    /// The subtitle of a target row: kind name, model when known, what it plays, and whether it casts directly.
    static QString subtitleFor(const BabyCastTarget &target, const TextLookup &text);
    static QString videoTooltipFor(const BabyCastTarget &target);
    static inline const QString kAudioTooltip = QStringLiteral("Audio supported");

    /// One discovery pass; the new list replaces the old and the ready targets are selected.
    Q_INVOKABLE void scan();
    Q_INVOKABLE void toggle(const QString &id);
    /// Casts to the selected targets; resultsReady() follows when the sheet is still shown.
    Q_INVOKABLE void castSelected();
    /// Puts the stream's web link on the clipboard.
    Q_INVOKABLE void copyLink();
    Q_INVOKABLE void stopCasting();
    /// The sheet was closed.
    Q_INVOKABLE void dismiss();

Q_SIGNALS:
    void changed();
    void snackBarRequested(const QString &text);
    /// One map per result, in order: name, message, success.
    void resultsReady(const QVariantList &results);
    /// The sheet was closed: the camera screen shows whether a Cast session is open.
    void closed();

private:
    QPointer<BabyCastService> _service;
    QString _webUrl;
    TextLookup _text;
    BabyCastTargetList _targets;
    std::set<QString> _selected;
    bool _scanning = false;
    bool _casting = false;
    bool _shown = true;
    quint64 _scanRun = 0; ///< only the latest scan's answer is taken
};
