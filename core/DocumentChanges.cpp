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
        if (kind.isEmpty() || done.contains(kind))
            continue;
        done << kind;
        emit instance().changed(kind);
    }
}

#include "moc_DocumentChanges.cpp"
