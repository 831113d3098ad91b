#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

/// One photo path as a page shows it: its file name, its URL and whether a file is there when the path is set.
class TrackerPhotoFile : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString path READ path WRITE setPath NOTIFY pathChanged)
    Q_PROPERTY(QString fileName READ fileName NOTIFY pathChanged)
    Q_PROPERTY(QUrl url READ url NOTIFY pathChanged)
    Q_PROPERTY(bool exists READ exists NOTIFY pathChanged)

public:
    using QObject::QObject;

    const QString &path() const { return _path; }
    void setPath(const QString &path);
    QString fileName() const;
    QUrl url() const { return QUrl::fromLocalFile(_path); }
    bool exists() const { return _exists; }

Q_SIGNALS:
    void pathChanged();

private:
    QString _path;
    bool _exists = false;
};
