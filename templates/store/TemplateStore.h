#pragma once

#include <QList>
#include <QString>

// Rows of table Template: the layout templates of the document kinds, label
// kinds, the customer statement and the RMA ticket.
//
// The first time a kind needs a template and has none, its built-in default
// (defaults/DefaultLayouts.h) is written. The look-up and the insert run in
// one transaction that no other workstation can interleave with (on a
// database file the transaction holds the write lock; on a server the table
// is locked against other writers for the transaction), so two workstations
// that need the same default at the same moment leave one row.
//
// Names and kinds reach the database as bound parameters. Database failures
// are not caught here: they reach the command that asked.
namespace Templates {

struct TemplateEntry
{
    qint32 key = 0;
    QString name; // empty when Null
};

// The active templates of a kind ordered by name, as a template combo lists
// them. When the kind has none and has a default (comboDefault), the default
// row is written first.
QList<TemplateEntry> comboTemplates(const QString &formName);

// The default row of a kind that has no active template: written and its
// key returned; 0 when the kind has an active template or no default.
qint32 ensureComboDefault(const QString &formName);

// A point-of-sale receipt about to print: the sales receipt default when no
// active "SaleReceipt" template exists. The key written, or 0.
qint32 ensurePosReceiptTemplate();

// An RMA ticket about to print: a row named "RMA template" (active or not)
// or, when there is none, a new one of FormName kindText with the default
// layout. The key of that row.
qint32 ensureRmaTemplate(const QString &kindText);

// Customer statements about to print: the row named "Customer statement"
// (active or not), given the default layout when its layout is Null or empty,
// or a new one. The key of that row.
qint32 ensureStatementTemplate();

// The layout designer opening the statement ("Customer statement") or the
// RMA ticket ("CustomerRMA"): the row to edit, with the default layout where
// the rules above would write it. Nothing is stored: the designer stores the
// row when the user saves.
struct DesignerStart
{
    qint32 key = 0;         // 0: a new row
    QString formName;
    QString templateName;
    QString print;
    bool printFromDefault = false; // print holds the default (new row or empty layout)
};
DesignerStart designerStart(const QString &formName);

}

namespace Module1 {

// The key of the first Template row of the FormName (active or not), or 0.
qint32 FindTemplateKeyByFormName(const QString &formName);

}
