#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "core/app_texts.h"
#include "models/baby_tracker_entry.h"
#include "services/tracker/baby_tracker_export_service.h"

/**
 * The tracker screen's export: runs the export service, says how it went and offers the file for sharing,
 * one export at a time (`exporting` holds the button until the share sheet closes). Owned by the screen's
 * state: when the screen goes while the file is being written (the state destroyed, or the screen no longer
 * shown when the file is done), the file is still written but nothing is said or offered.
 */
class TrackerExportState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of the tracker screen's state")
    Q_PROPERTY(bool exporting READ exporting NOTIFY exportingChanged)
    Q_PROPERTY(bool screenShown READ screenShown WRITE setScreenShown NOTIFY screenShownChanged)

public:
    explicit TrackerExportState(QObject *parent = nullptr);

    void setTexts(AppTexts *texts) { _texts = texts; }
    BabyTrackerExportService &service() { return _service; }
    bool exporting() const { return _exporting; }
    bool screenShown() const { return _screenShown; }
    void setScreenShown(bool shown);

    void _exportTracker(const QString &childName, const QList<BabyTrackerEntry> &entries);
    /// The share sheet closed: `error` is why the file could not be shared, empty when it was or was dismissed.
    Q_INVOKABLE void shareClosed(const QString &error = QString());

Q_SIGNALS:
    void exportingChanged();
    void screenShownChanged();
    void snackRequested(const QString &message);
    void shareRequested(const QString &filePath, const QString &text);

private:
    void finished(const TrackerExportResult &result);
    void fail(const QString &error);
    void setExporting(bool exporting);
    QString t(const char *key) const;

    QPointer<AppTexts> _texts;
    BabyTrackerExportService _service;
    bool _exporting = false;
    bool _sharing = false;
    bool _screenShown = true;
};
