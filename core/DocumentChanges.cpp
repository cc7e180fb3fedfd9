/*
 * Broadcasts document changes from static calls through the signals of one shared object, created
 * on first use.
 */
#include "core/DocumentChanges.h"

DocumentChanges &DocumentChanges::instance()
{
    static DocumentChanges changes;
    return changes;
}

void DocumentChanges::notify(const QStringList &kinds)
{
    QStringList done;
    for (const QString &kind : kinds) {
        // Empty kinds are dropped; a repeated kind would make its lists reload twice.
        if (kind.isEmpty() || done.contains(kind))
            continue;
        done << kind;
        emit instance().changed(kind);
    }
}

void DocumentChanges::added(const QString &kind, qint64 key)
{
    if (!kind.isEmpty() && key > 0)
        emit instance().documentAdded(kind, key);
}

#include "moc_DocumentChanges.cpp"
