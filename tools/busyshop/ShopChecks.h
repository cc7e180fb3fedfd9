#pragma once

#include "ShopJournal.h"

#include "platform/ado/Connection.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// What the busy shop checks once every workstation has stopped: the
// database against what each workstation believes it saved (its journal),
// and the database against itself.
namespace Shop {

struct CheckReport
{
    // Each check's name, in the order run, with what it found wrong (empty:
    // it holds).
    QList<QPair<QString, QStringList>> checks;
    // What the checks went through (how many saves they followed, how many
    // of those each way held).
    QStringList notes;
    int violations() const
    {
        int n = 0;
        for (const auto &c : checks)
            n += int(c.second.size());
        return n;
    }
};

CheckReport runChecks(ado::Connection &c, const QList<Op> &ops);

}
