#pragma once

#include "database/RecordsetModel.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// The columns of the document list window: the rules that hide, caption,
// size, align and format the query's columns, and the user's saved column
// options (the screen template text of the kind's Template row).
namespace ListColumns {

using Column = RecordsetModel::Column;

enum class RuleSet { FullLoad, SecondSet };

// The columns of a kind for the query's fields, in field order.
QList<Column> rules(RuleSet set, const QString &regim, const QString &partyWord, const QStringList &fields);

// Applies the saved options: options is the TemplateScreen text of the
// kind's Template row, or a null QVariant when there is no row.
void applyOptions(QList<Column> &columns, const QVariant &options);

// Reads the options of a kind from table Template (Null when there is no row).
QVariant readOptions(const QString &regim);

}
