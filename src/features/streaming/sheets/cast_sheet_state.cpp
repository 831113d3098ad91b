/*
 * Keeps two pieces of state, the targets last found and the set of selected ids, and joins them
 * whenever rows are built or a cast starts. A scan refills both, while toggle() edits the set
 * alone. Service answers arrive in callbacks that hold a QPointer and check the shown flag, so one
 * that comes after closing or deletion changes nothing. Views re-read their values on changed().
 */
#include "features/streaming/sheets/cast_sheet_state.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QVariantMap>

CastSheetState::CastSheetState(BabyCastService *service, QString webUrl, TextLookup text, QObject *parent)
    : QObject(parent)
    , _service(service)
    , _webUrl(std::move(webUrl))
    , _text(std::move(text))
{
    scan();
}

QString CastSheetState::subtitleFor(const BabyCastTarget &target, const TextLookup &text)
{
    QStringList parts { babyCastKindLabel(target.kind) };
    // A missing or empty model adds no part, so no doubled separator appears: model "X1" without
    // video gives four parts, the kind label, "X1", "audio only" and the readiness text; without
    // the model three remain.
    if (target.model && !target.model->isEmpty())
        parts.append(*target.model);
    parts.append(target.video ? QStringLiteral("audio + video") : QStringLiteral("audio only"));
    parts.append(text(target.directCastReady ? QStringLiteral("directCastReady") : QStringLiteral("manualCastOnly")));
    return parts.join(QStringLiteral(" - "));
}

QString CastSheetState::videoTooltipFor(const BabyCastTarget &target)
{
    return target.video ? QStringLiteral("Video supported") : QStringLiteral("Video unavailable");
}

QVariantList CastSheetState::targets() const
{
    QVariantList list;
    for (const BabyCastTarget &target : _targets) {
        list.append(QVariantMap { { QStringLiteral("id"), target.id }, { QStringLiteral("name"), target.name },
            { QStringLiteral("kind"), babyCastKindName(target.kind) },
            { QStringLiteral("kindName"), babyCastKindLabel(target.kind) },
            { QStringLiteral("subtitle"), subtitleFor(target, _text) },
            { QStringLiteral("checked"), _selected.count(target.id) > 0 }, { QStringLiteral("video"), target.video },
            { QStringLiteral("audioTooltip"), kAudioTooltip },
            { QStringLiteral("videoTooltip"), videoTooltipFor(target) } });
    }
    return list;
}

void CastSheetState::scan()
{
    if (!_service)
        return;
    _scanning = true;
    // Numbers this pass so that an earlier, slower one cannot overwrite it: if run 1 answers once
    // run 2 has begun, 1 != 2 drops it and scanning stays true until run 2 answers.
    const quint64 run = ++_scanRun;
    Q_EMIT changed();
    _service->discover([self = QPointer(this), run](const BabyCastTargetList &targets) {
        if (!self || !self->_shown || run != self->_scanRun)
            return;
        self->_targets = targets;
        self->_selected.clear();
        for (const BabyCastTarget &target : targets) {
            if (target.directCastReady)
                self->_selected.insert(target.id);
        }
        self->_scanning = false;
        Q_EMIT self->changed();
    });
}

void CastSheetState::toggle(const QString &id)
{
    if (!_selected.erase(id))
        _selected.insert(id);
    Q_EMIT changed();
}

void CastSheetState::castSelected()
{
    if (!_service || _casting)
        return;
    BabyCastTargetList picked;
    // Walking the targets keeps list order and leaves out selected ids that have no row.
    for (const BabyCastTarget &target : _targets) {
        if (_selected.count(target.id))
            picked.append(target);
    }
    if (picked.isEmpty())
        return;
    _casting = true;
    Q_EMIT changed();
    _service->castToTargets(picked, _webUrl, [self = QPointer(this)](const QList<BabyCastResult> &results) {
        if (!self || !self->_shown)
            return;
        // Cleared before resultsReady(), so its listeners already see casting as false.
        self->_casting = false;
        Q_EMIT self->changed();
        QVariantList rows;
        for (const BabyCastResult &result : results) {
            rows.append(QVariantMap { { QStringLiteral("name"), result.target.name },
                { QStringLiteral("message"), result.message }, { QStringLiteral("success"), result.success } });
        }
        Q_EMIT self->resultsReady(rows);
    });
}

void CastSheetState::copyLink()
{
    QGuiApplication::clipboard()->setText(_webUrl);
    Q_EMIT snackBarRequested(_text(QStringLiteral("copied")));
}

void CastSheetState::stopCasting()
{
    if (!_service)
        return;
    // Open sessions are counted by the service and not stored here; changed() makes views ask
    // again.
    _service->stopAll([self = QPointer(this)] {
        if (self && self->_shown)
            Q_EMIT self->changed();
    });
}

void CastSheetState::dismiss()
{
    if (!_shown)
        return;
    // Lowered before closed() goes out, so a repeated dismiss() does not emit twice.
    _shown = false;
    Q_EMIT closed();
}
