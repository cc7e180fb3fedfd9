#pragma once

#include "platform/ado/Recordset.h"

#include <QString>
#include <QStringList>

// The dashboard of things to act on: items to reorder, bills to pay, unclosed
// sales orders and unpaid invoices. This class reads and keeps the four
// recordsets; the panel shows them.
class Overview
{
public:
    enum Grid { Reorder = 0, Bills = 1, SalesOrders = 2, Invoices = 3 };

    // Section Overview of Kestrova.ini: one switch per grid, "True" or "False".
    static QString settingKey(Grid grid);
    static bool isShown(Grid grid);
    static void setShown(Grid grid, bool shown);

    // The query of a grid for a database kind (2 the server text).
    static QString query(Grid grid, ado::Engine engine);
    static QString invoicesFromOrdersQuery();
    // The reorder grid on a database file: the rows of the ReorderReport
    // text, its quantities summed per item through the line indexes.
    static QString fileReorderQuery();

    // Loads the shown grids (releasing the others); stops when no connection
    // string is configured. A grid the database cannot give is left empty
    // (never with rows read before, perhaps of another database) and the
    // others are loaded all the same; then an ado::Error names the grids
    // that failed and why.
    void ShowOverview();
    // Runs the grid's query again (sales orders: without removing the orders
    // invoices cover, as the first load does).
    void requery(Grid grid);

    ado::RecordsetPtr rs[4];

    // The grid's caption in the panel.
    static QString caption(Grid grid);
    // A grid's columns without a row.
    static ado::RecordsetPtr emptyGrid(Grid grid);

    // Removes from the sales orders the rows an invoice covers: an invoice
    // whose OrdNomer names the order as its second comma-separated part and
    // whose total reaches the order's allocated amount. Nothing is written.
    static void removeCoveredOrders(ado::Recordset &orders, ado::Recordset &invoices);

    // The sort a header click sets: the field ascending, or descending when
    // it was sorted ascending by exactly that field.
    static QString nextSort(const QString &currentSort, const QString &field);

    // The dashboard loaded last (the purchase order editor reads its reorder
    // rows when it is opened from "Create PO").
    static Overview *current();
    static void setCurrent(Overview *overview);
};
