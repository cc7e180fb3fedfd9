#pragma once

#include "platform/ado/Recordset.h"

#include <QString>

class QWidget;

namespace ListReport {

// Shows the list report of `rows` (a list of kind `regim`, titled `caption`)
// in the page preview over `owner`. A report that cannot be shown is told in
// a message titled `messageTitle`, with the reason when there is one.
void showPreview(QWidget *owner, const QString &regim, const QString &caption, const ado::RecordsetPtr &rows,
                 const QString &messageTitle);

}
