// Labels of the rows of a master record list: item labels of the item list,
// address labels of customers and vendors.

#include "masterdata/ui/CustomerList1.h"

#include "encoders/ui/LabelBC.h"

#include "database/RecordsetModel.h"
#include "masterdata/MasterLabels.h"
#include "platform/Dialogs.h"
#include "core/PreviewOutputs.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QTableView>

#include <exception>

void CustomerList1::wireLabelCommand()
{
    cmdPrintLabel->setEnabled(true);
    connect(cmdPrintLabel, &QPushButton::clicked, this, &CustomerList1::cmdPrintLabel_Click);
    cmdViewInv->setEnabled(true);
    connect(cmdViewInv, &QPushButton::clicked, this, &CustomerList1::cmdViewInv_Click);
}

// Opens the barcode label window for the current row. With no current row, a list that is neither
// items nor parties, or a key for which barcodeLabelInputs finds nothing, it ends silently; only
// exceptions reach showError.
void CustomerList1::cmdViewInv_Click()
{
    if (!connectionUsable(QStringLiteral("Label Wizard")))
        return;
    const int row = currentRow();
    if (row < 0 || !(list.isItem() || list.isParty()))
        return;
    try {
        const MasterData::BarcodeLabelInputs in = MasterData::barcodeLabelInputs(regim, qint32(list.keyOfRow(row)));
        if (!in.found)
            return;
        LabelBC::showFor(this, in.code, in.description, in.price);
    } catch (const std::exception &e) {
        showError(QString::fromUtf8(e.what()));
    }
}

void CustomerList1::cmdPrintLabel_Click()
{
    if (!connectionUsable(QStringLiteral("Item list Print label")))
        return;
    // Has to run before rowCount, since labelJob gets that count and rows not yet fetched would be
    // left out of the job.
    m_model->fetchAll();
    const int rows = m_model->rowCount();
    if (rows == 0 || MasterData::labelKind(regim).isEmpty())
        return;
    try {
        const int remembered = currentRow();
        // Not each list selects On_Hand, and the spelling of the field may vary in case. Lists
        // without it give each row an on-hand value of 1.0 below.
        const bool hasOnHand = list.fields().contains(QStringLiteral("On_Hand"), Qt::CaseInsensitive);
        // labelJob gets the selection, the current row and the row count, and reads single rows
        // through the callback by row number. The model's current row is not touched by this.
        const MasterData::LabelJob job =
            MasterData::labelJob(regim, m_selected, remembered, rows, [this, hasOnHand](int row) {
                MasterData::LabelRow r;
                r.key = qint32(list.keyOfRow(row));
                r.fullName = m_model->value(row, QStringLiteral("FullName")).toString();
                r.onHand = hasOnHand ? m_model->value(row, QStringLiteral("On_Hand")).toDouble() : 1.0;
                return r;
            });
        // Nothing moved: the list stays on its row and keeps its selection.
        PreviewRequest request;
        request.pbRegim = job.kind;
        request.PrintKeys = job.PrintKeys;
        request.PrintNumbers = job.PrintNumbers;
        request.PrintQuantities = job.PrintQuantities;
        request.owner = this;
        // The preview is modeless, so this call does not hold up the list; the keys, numbers and
        // quantities were copied into the request beforehand.
        PreviewOutput::labelPreview(request, LabelWindow::Modeless);
    } catch (const std::exception &e) {
        showError(QString::fromUtf8(e.what()));
    }
}
