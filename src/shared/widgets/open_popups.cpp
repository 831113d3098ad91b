#include "shared/widgets/open_popups.h"

#include <QMetaObject>
#include <QPointer>
#include <QVariant>

namespace {

QList<QPointer<QObject>> openPopupsUnder(QObject *owner)
{
    QList<QPointer<QObject>> open;
    if (!owner)
        return open;
    // QQuickPopup is not public API: popups are told by their class and driven through their properties.
    for (QObject *child : owner->findChildren<QObject *>()) {
        if (child->inherits("QQuickPopup") && child->property("visible").toBool())
            open.append(child);
    }
    return open;
}

} // namespace

int OpenPopups::closeAllUnder(QObject *owner) const
{
    const QList<QPointer<QObject>> open = openPopupsUnder(owner);
    // Innermost first (a picker over its sheet); closing one may destroy others, hence the guards.
    for (auto it = open.crbegin(); it != open.crend(); ++it) {
        if (*it)
            QMetaObject::invokeMethod(it->data(), "close");
    }
    return int(open.size());
}

int OpenPopups::countUnder(QObject *owner) const
{
    return int(openPopupsUnder(owner).size());
}
