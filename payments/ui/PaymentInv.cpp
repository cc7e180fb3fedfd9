/*
 * Lists the records that belong to one document, shows their total and opens an editor for them.
 * The caller fills the public pb fields first and then calls Form_Load, which turns pbRegim into a
 * list mode, sets up the window and reads the rows into m_rows. showRows rebuilds the grid and the
 * total from m_rows, and the Edit command takes the key of the chosen row from the same place, so
 * grid and m_rows must stay row for row alike. When an editor reports true, the rows are read
 * again and shown anew.
 */
#include "payments/ui/PaymentInv.h"

#include "core/Module1.h"
#include "core/Session.h"
#include "core/Twips.h"
#include "core/ui/FontSettings.h"
#include "core/CommandRegistry.h"
#include "database/RecordsetModel.h"
#include "platform/Dialogs.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace Payments;

namespace {

// Stored colours keep red in the lowest byte and blue in the third, the reverse of the usual RGB
// number. For example 0xFF8000 gives red 0, green 128 and blue 255. Bits above the third byte are
// ignored.
QColor storedColour(quint32 bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

// A recordset over the rows already read, for the grid.
ado::RecordsetPtr rowsAsRecordset(const ado::QueryResult &rows)
{
    // As in ADO, a recordset made by hand needs its fields before it is opened, and each row is
    // put between AddNew and Update. Fields are appended in the order of the result columns, so
    // one index c serves both sides when the values are copied.
    auto rs = ado::Recordset::create();
    for (const ado::ColumnInfo &c : rows.columns)
        rs->appendField(c.name, c.type, c.definedSize);
    rs->Open();
    for (qsizetype r = 0; r < rows.rows; ++r) {
        rs->AddNew();
        for (int c = 0; c < int(rows.columns.size()); ++c)
            rs->setValue(c, rows.value(r, c));
        rs->Update();
    }
    return rs;
}

}

PaymentInv::PaymentInv(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PaymentInv"));
    setSizeGripEnabled(true);
    grdPaymentInv = new QTableView(this);
    grdPaymentInv->setObjectName(QStringLiteral("grdPaymentInv"));
    grdPaymentInv->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdPaymentInv->setSelectionMode(QAbstractItemView::SingleSelection);
    grdPaymentInv->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdPaymentInv->verticalHeader()->hide();
    m_model = new RecordsetModel(this);
    grdPaymentInv->setModel(m_model);
    Label1 = new QLabel(QStringLiteral("Paid Total:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    lblPaidTotal = new QLabel(this);
    lblPaidTotal->setObjectName(QStringLiteral("lblPaidTotal"));
    lblPaidTotal->setMinimumWidth(Twips::toPixels(1440));
    cmdNew = new QPushButton(QStringLiteral("&New"), this);
    cmdNew->setObjectName(QStringLiteral("cmdNew"));
    cmdEdit = new QPushButton(QStringLiteral("&Edit"), this);
    cmdEdit->setObjectName(QStringLiteral("cmdEdit"));
    cmdEdit->setDefault(true);
    cmdDelete = new QPushButton(QStringLiteral("&Delete"), this);
    cmdDelete->setObjectName(QStringLiteral("cmdDelete"));
    cmdDelete->hide();
    cmdClose = new QPushButton(QStringLiteral("&Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));

    auto *total = new QHBoxLayout;
    total->addStretch();
    total->addWidget(Label1);
    total->addWidget(lblPaidTotal);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdNew);
    buttons->addWidget(cmdEdit);
    buttons->addWidget(cmdDelete);
    buttons->addStretch();
    buttons->addWidget(cmdClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(grdPaymentInv, 1);
    layout->addLayout(total);
    layout->addLayout(buttons);
    resize(Twips::toPixels(10800), Twips::toPixels(4200));

    connect(cmdNew, &QPushButton::clicked, this, &PaymentInv::cmdNew_Click);
    connect(cmdEdit, &QPushButton::clicked, this, &PaymentInv::cmdEdit_Click);
    // The index sent by the signal is dropped; cmdEdit_Click works from the grid's current index.
    connect(grdPaymentInv, &QTableView::doubleClicked, this, &PaymentInv::cmdEdit_Click);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
}

PaymentInv::~PaymentInv() = default;

// Needs pbRegim, pbInvKey, pbInvNomer, pbCurrKey and pbExchangeRate set beforehand. A failed read
// is reported in a message and gives false, and the grid is then not filled.
bool PaymentInv::Form_Load()
{
    pbOpen = true;
    m_mode = listModeOf(pbRegim);
    const ListModeInfo info = listModeInfo(m_mode);
    setWindowTitle(info.caption + pbInvNomer);
    Label1->setText(info.totalCaption);
    QPalette p = palette();
    // The lightness of this colour, on a scale of 0 to 255, decides below whether texts are white
    // or black.
    const QColor background = storedColour(info.background);
    p.setColor(QPalette::Window, background);
    // Texts on the window stay readable on a dark background.
    p.setColor(QPalette::WindowText, background.lightness() < 128 ? Qt::white : Qt::black);
    setPalette(p);
    setAutoFillBackground(true);
    // New and Edit need their right and an editor of the listed records.
    const auto &rights = Module1::CurrentSession.rights;
    const bool payments = isPaymentMode(m_mode);
    const QString editor = payments ? QStringLiteral("Payment")
                         : m_mode == ListMode::Received ? QStringLiteral("Receiver")
                                                         : QStringLiteral("Invoice");
    // The registry is asked first, so that a button is not offered for an editor that is not
    // registered.
    const bool hasEditor = CommandRegistry::instance().hasEditor(editor);
    // New is offered only in the payment modes; lists of receipts and invoices can open existing
    // records but not add any.
    cmdNew->setVisible(payments && hasEditor && rights.allowed(info.newRight));
    cmdEdit->setVisible(hasEditor && rights.allowed(info.editRight));
    try {
        m_rows = documentRows(m_mode, pbInvKey);
    } catch (const std::exception &e) {
        Dialogs::MsgBox(QString::fromUtf8(e.what()));
        return false;
    }
    showRows(0);
    Module1::ApplyFormFont(this);
    return true;
}

// Rebuilds the whole grid from m_rows, so callers refresh m_rows first. currentRow is only a wish
// and is brought into range at the end.
void PaymentInv::showRows(int currentRow)
{
    // The rate starts at 0 when the caller sets none; 1 takes its place before the total is worked
    // out.
    if (pbExchangeRate == 0)
        pbExchangeRate = 1;
    // The grid gets its own recordset, while m_rows remains the source for the total and for the
    // key used by Edit.
    m_model->setRecordset(rowsAsRecordset(m_rows));
    using C = RecordsetModel::Column;
    if (isPaymentMode(m_mode)) {
        // The first column is the record key and is hidden. Hidden columns still take a place in
        // this list, because the loop below matches descriptions to grid columns by index.
        m_model->setColumns({C{QString(), 0, Qt::AlignLeft, RecordsetModel::Plain, true},
                             C{QStringLiteral("Payment Num."), 1200},
                             C{QStringLiteral("Date Paid"), 1200, Qt::AlignLeft, RecordsetModel::Date},
                             C{QStringLiteral("Applied Amount"), 1440, Qt::AlignRight, RecordsetModel::Amount},
                             C{QStringLiteral("Paid Amount"), 1300, Qt::AlignRight, RecordsetModel::Amount},
                             C{QStringLiteral("Currency"), 800},
                             C{QStringLiteral("Exch.Rate"), 1000, Qt::AlignRight},
                             C{QString(), 0, Qt::AlignLeft, RecordsetModel::Plain, true},
                             C{QString(), 0, Qt::AlignLeft, RecordsetModel::Plain, true}});
    } else {
        const QString number = m_mode == ListMode::Received ? QStringLiteral("Receive Num.") : QStringLiteral("Invoice Num.");
        m_model->setColumns({C{QString(), 0, Qt::AlignLeft, RecordsetModel::Plain, true}, C{number, 1200},
                             C{QStringLiteral("Date"), 1200, Qt::AlignLeft, RecordsetModel::Date},
                             C{QStringLiteral("Total"), 1440, Qt::AlignRight, RecordsetModel::Amount}});
    }
    const QList<C> &columns = m_model->columns();
    // Both limits are tested because the number of descriptions and the model's column count need
    // not agree.
    for (int c = 0; c < columns.size() && c < m_model->columnCount(); ++c) {
        grdPaymentInv->setColumnHidden(c, columns[c].hidden);
        QFont bold = grdPaymentInv->horizontalHeader()->font();
        bold.setBold(true);
        // Measured in bold with 16 pixels of room, so the caption is not cut off. If the column's
        // twips come to 80 pixels and the caption measures 90, then 90 + 16 = 106 wins.
        const int captionWidth = QFontMetrics(bold).horizontalAdvance(columns[c].caption) + 16;
        grdPaymentInv->setColumnWidth(c, std::max(Twips::toPixels(columns[c].widthTwips), captionWidth));
    }
    lblPaidTotal->setText(totalText(m_mode, m_rows, pbCurrKey, pbExchangeRate));
    // The wanted row may be gone after a new read: row 4 of a list that now has three rows becomes
    // row 2. An empty list is left out because the clamp would get an upper limit of -1, below its
    // lower one.
    if (m_rows.rows > 0)
        grdPaymentInv->selectRow(std::clamp(currentRow, 0, int(m_rows.rows) - 1));
}

int PaymentInv::rowCount() const
{
    return int(m_rows.rows);
}

// Payments go out as a PaymentRequest through the registry, other records as a DocumentRequest to
// the editor function looked up by name. The result is the editor's own answer, which the callers
// take as the sign to read the rows again.
bool PaymentInv::openEditor(const QString &editor, const QString &regim, qint64 key, bool isNew)
{
    if (editor == QLatin1String(PaymentRequest::editor)) {
        // A new payment comes with this document applied on its first line.
        PaymentRequest r;
        r.pbRegim = regim;
        r.pbNew = isNew;
        // In this request key is the payment and pbInvKey the document it is applied to. A new
        // payment has no key yet, so -1 is sent both as number and as text.
        r.key = isNew ? -1 : int(key);
        r.keyText = isNew ? QStringLiteral("-1") : QString::number(key);
        r.party = pbCustomer;
        r.pbInvKey = int(pbInvKey);
        r.pbCurrKey = pbCurrKey;
        r.owner = this;
        return CommandRegistry::instance().openEditor(r);
    }
    // Without a registered editor the answer is false, and the caller leaves its list as it is.
    const auto open = CommandRegistry::instance().documentEditor(editor);
    if (!open)
        return false;
    DocumentRequest r;
    r.pbRegim = regim;
    r.key = int(key);
    r.keyText = isNew ? QStringLiteral("-1") : QString::number(key);
    r.pbNew = isNew;
    r.party = pbCustomer;
    r.owner = this;
    return open(r);
}

void PaymentInv::cmdNew_Click()
{
    // Form_Load expresses the user's right and the presence of an editor through the button's
    // visibility, so this test also holds back a direct call of this public method.
    if (!cmdNew->isVisible())
        return;
    try {
        // The key passed here has no effect for a new payment, since openEditor sends -1 instead;
        // the document travels in the request's pbInvKey.
        pbNeedSave = openEditor(QStringLiteral("Payment"), pbRegim, pbInvKey, true);
        if (pbNeedSave) {
            m_rows = documentRows(m_mode, pbInvKey);
            // Asks for the last row. With no rows this is -1, which showRows does not use.
            showRows(int(m_rows.rows) - 1);
        }
    } catch (const std::exception &e) {
        Dialogs::MsgBox(QString::fromUtf8(e.what()));
    }
}

void PaymentInv::cmdEdit_Click()
{
    // The key is read from m_rows by grid row, so the index must exist there as well.
    const QModelIndex current = grdPaymentInv->currentIndex();
    if (!current.isValid() || current.row() >= m_rows.rows)
        return;
    const int row = current.row();
    const qint64 key = qint64(Module1::NzDouble(m_rows.value(row, 0)));
    try {
        // The mode picks the editor. Payments normally keep the caller's pbRegim, but those listed
        // in mode PaymentVenOrd are opened as "PaymentVen".
        if (m_mode == ListMode::Received)
            pbNeedSave = openEditor(QStringLiteral("Receiver"), QStringLiteral("Receiver"), key, false);
        else if (m_mode == ListMode::Sold)
            pbNeedSave = openEditor(QStringLiteral("Invoice"), QStringLiteral("Invoice"), key, false);
        else
            pbNeedSave = openEditor(QStringLiteral("Payment"),
                                    m_mode == ListMode::PaymentVenOrd ? QStringLiteral("PaymentVen") : pbRegim, key, false);
        if (pbNeedSave) {
            m_rows = documentRows(m_mode, pbInvKey);
            // Stays on the edited row, or on the last one if the list has become shorter.
            showRows(row);
        }
    } catch (const std::exception &e) {
        Dialogs::MsgBox(QString::fromUtf8(e.what()));
    }
}

// QDialog's accept() and reject() both end here, so the state is reset however the window is
// closed. pbRegim becomes a single space and must be set again before the next Form_Load. The
// reset comes before the base call, so whoever is told of the closing already sees pbOpen as
// false.
void PaymentInv::done(int result)
{
    pbOpen = false;
    pbRegim = QStringLiteral(" ");
    QDialog::done(result);
}

#include "moc_PaymentInv.cpp"
