#pragma once
// Road steps that read an item's stock the ways a user sees it: the item
// editor's "On Hand" drop-down and the open item list's On Hand column.
// Header-only: these windows stand above the layers that some test builds
// hold, so only the test programs that walk them compile these steps.

#include "items/ui/ProduDet.h"
#include "masterdata/ui/CustomerList1.h"
#include "testsupport/RoadSteps.h"

#include <QPushButton>
#include <QTableView>

namespace RoadSteps {

// The item's quantity per location as the item editor's On Hand drop-down
// shows it: "location|quantity" rows.
inline QStringList onHandPerLocation(int productKey)
{
    ProduDet w;
    w.pbInvKey = productKey;
    w.pbNew = false;
    if (!w.Form_Load())
        return {QStringLiteral("the item editor did not open")};
    w.show();
    QTest::mouseClick(w.cmdOnLocations, Qt::LeftButton);
    const QStringList out = twoColumnRows(w.grdLocations);
    QTest::keyClick(w.grdLocations, Qt::Key_Escape);
    QTest::mouseClick(w.cmdCancel, Qt::LeftButton);
    return out;
}

// The open item list's On Hand cell of an item, marked when its row is not
// the current one.
inline QString listedOnHand(CustomerList1 &list, const QString &code)
{
    QAbstractItemModel *m = list.DataGrid1->model();
    const int row = rowShowing(m, code);
    const int column = columnOf(m, QStringLiteral("On Hand"));
    if (row < 0 || column < 0)
        return QStringLiteral("not listed");
    return m->data(m->index(row, column)).toString() + (list.currentRow() == row ? QString() : QStringLiteral(" (not current)"));
}

}
