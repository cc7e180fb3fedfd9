#pragma once

#include "lists/DocumentSearch.h"
#include "core/DocumentKind.h"
#include "core/SqlCondition.h"
#include "core/Session.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// What each kind of the document list window shows: its list name (the
// settings section, the filter page and the grid-width id), caption, help
// context, party word, buttons, query and kind condition.
namespace DocumentListKinds {

struct ButtonSetting
{
    QString button;
    bool visible = true;
    QString tooltip;  // empty: the default tooltip stays
};

struct Kind
{
    QString regim;
    std::optional<DocumentKind> documentKind;  // none for a name not in the table
    QString listName;
    QString caption;
    int helpContext = 0;
    QString partyWord;
    QList<ButtonSetting> buttons;
    QString query;          // empty for a kind without documents (vendor RMA)
    QString kindCondition;  // added to the condition text ("TxnType=0 "); empty for none
    QString pageTable;      // the saved query of a paged kind; empty otherwise
    // The page table's columns read from a joined table, for the server search.
    QList<DocumentSearch::JoinedColumn> searchJoins;
    // The rights of the kind's New button and of Delete (none: everyone).
    QString newButton = QStringLiteral("cmdNew");
    std::optional<Module1::Right::Id> newRight, editRight;
    // The editor that opens the kind's documents through the command registry.
    QString editor;
};

// The thirteen kinds in the main window's order.
const QStringList &regims();
// The kind's settings; the invoice list's for a kind not in the table
// (with its regim kept), as a load of an unknown kind keeps "InvoiceList".
Kind kind(const QString &regim);
// The column options' form name: the kind followed by "List".
inline QString optionsFormName(const QString &regim) { return regim + QStringLiteral("List"); }

// The command of the Options button: the point-of-sale options for sales
// receipts, the payment print settings for the payment kinds, the document
// print settings for every other kind ("frmPropPay:Payment", "frmProperties:Invoice").
QString optionsCommand(const QString &regim);

// The buttons of the bar, in their order, with their default tooltip and
// whether they show before any kind sets them.
struct BarButton
{
    const char *name;
    const char *tooltip;
    bool shown;
};
const QList<BarButton> &barButtons();
// The bar order of a kind (names; "cmbQuickFilter" last).
QStringList barOrder(const QString &regim);

// The condition a load uses: the filter's condition with the kind's column
// renames, the quick condition, and the kind condition.
SqlCondition loadCondition(const QString &regim, const SqlCondition &filter, const SqlCondition &quick);

// The columns of a kind's query in their order (the server's order for
// purchase orders); empty for a kind without a query.
QStringList sourceFields(const QString &regim);

// The columns the quick keyword is looked for in, as the kind's query names
// them (empty for a kind without a query).
QStringList quickColumns(const QString &regim);
// The quick keyword condition: any of the kind's quick columns holds the
// keyword (its wildcards taken as plain characters).
SqlCondition quickCondition(const QString &regim, const QString &keyword);

}
