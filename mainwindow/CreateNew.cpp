#include "mainwindow/CreateNew.h"

#include "core/CommandRegistry.h"
#include "core/ListKind.h"
#include "core/AppContext.h"
#include "platform/Dialogs.h"

#include <QCursor>
#include <QGuiApplication>
#include <exception>

using K = ListKind::Kind;

namespace {
enum Reference { RefInvoice, RefOrder, RefPOrder, RefReceiver, RefWorkOrder };

QPointer<QWidget> *referenceOf(int ref)
{
    AppContext::OpenEditors &e = AppContext::current().editors;
    switch (ref) {
    case RefInvoice: return &e.ActiveInvoiceEditor;
    case RefOrder: return &e.ActiveOrderEditor;
    case RefPOrder: return &e.ActivePOrderEditor;
    case RefReceiver: return &e.ActiveReceiverEditor;
    case RefWorkOrder: return &e.ActiveWorkOrderEditor;
    default: return nullptr;
    }
}

// Opens the command's editor for a new record or document with the editor's
// own request.
bool openNew(const CreateNew::Command &c, QWidget *owner, QPointer<QWidget> *reference)
{
    const CommandRegistry &registry = CommandRegistry::instance();
    auto document = [&](auto request) {
        request.pbRegim = c.regim;
        request.key = -1;
        request.keyText = QStringLiteral("-1");
        request.pbNew = true;
        request.party = -1;
        request.owner = owner;
        request.reference = reference;
        return request;
    };
    if (c.editor == QLatin1String(CustDetRequest::editor)) {
        CustDetRequest r;
        r.pbRegim = c.regim;
        r.owner = owner;
        r.reference = reference;
        return registry.openEditor(r);
    }
    if (c.editor == QLatin1String(ProduDetRequest::editor)) {
        ProduDetRequest r;
        r.pbRegim = c.regim;
        r.owner = owner;
        r.reference = reference;
        return registry.openEditor(r);
    }
    if (c.editor == QLatin1String(InvoiceORequest::editor)) {
        InvoiceORequest r = document(InvoiceORequest{});
        r.pbManufacture = c.manufacture;
        return registry.openEditor(r);
    }
    if (c.editor == QLatin1String(POrderRequest::editor))
        return registry.openEditor(document(POrderRequest{}));
    // The other document editors need nothing beyond the document's kind.
    const auto open = registry.documentEditor(c.editor);
    return open ? open(document(DocumentRequest{})) : false;
}

void refreshIfShown(const CreateNew::Context &context, const QList<int> &kinds)
{
    const int shown = context.currentKind ? context.currentKind() : 0;
    if (kinds.contains(shown) && context.refresh)
        context.refresh(shown);
}
}

const QList<CreateNew::Command> &CreateNew::commands()
{
    static const QList<Command> table = [] {
        QList<Command> t;
        auto add = [&t](QStringList names, QString editor, QString regim, QString button, QList<int> refresh,
                        int ref = -1) {
            Command c;
            c.names = names;
            c.editor = editor;
            c.regim = regim;
            c.button = button;
            c.refreshKinds = refresh;
            c.reference = ref;
            t.append(c);
            return &t.last();
        };
        add({"cmdnewInvoice", "mnuNewInvoice"}, "Invoice", "Invoice", "cmdnewInvoice", {K::Invoices, K::Items}, RefInvoice);
        add({"cmdSaleReceipt"}, "Invoice", "SaleReceipt", "cmdSaleReceipt", {K::SalesReceipts, K::Items}, RefInvoice)->emptyReferenceAfter = true;
        add({"mnuNewSalesReceipt"}, "Invoice", "SaleReceipt", {}, {K::SalesReceipts});
        add({"cmdNewOrder", "mnuNewOrder"}, "Invoice", "Order", "cmdNewOrder", {K::SalesOrders}, RefOrder);
        add({"mnuNewEstimate"}, "Invoice", "Estimate", {}, {K::Estimates});
        add({"cmdNewPorder", "mnuNewPOrder"}, "POrder", "POrder", "cmdNewPorder", {K::PurchaseOrders}, RefPOrder)->vendorParty = true;
        add({"cmdnewReceive", "mnuNewReceiver"}, "Receiver", "Receiver", "cmdnewReceive", {K::Receiving, K::Items}, RefReceiver)->vendorParty = true;
        add({"cmdNewPayment", "mnuNewPayment"}, "Payment", "Payment", "cmdNewPayment", {K::CustomerPayments})->textKey = true;
        add({"mnuNewPay"}, "Payment", "PaymentVen", {}, {K::VendorPayments})->textKey = true;
        add({"cmdNewManufacture"}, "InvoiceO", "WorkOrder", "cmdNewManufacture", {K::Items, K::Invoices}, RefWorkOrder)->manufacture = true;
        add({"mnuNewWorkOrder"}, "InvoiceO", "WorkOrder", {}, {K::WorkOrders});
        add({"mnuNewTransfer"}, "InvoiceO", "Transfer", {}, {K::Transfers});
        add({"mnuNewRMA"}, "CustomerRMA", "", {}, {K::CustomerRMA});
        add({"cmdNewCustomer", "mnuNewCustomer"}, "CustDet", "Customer", "cmdNewCustomer", {});
        add({"cmdNewVendor", "mnuNewVendor"}, "CustDet", "Vendor", "cmdNewVendor", {})->ownerIsMain = true;
        add({"cmdNewProduct", "mnuNewProduct"}, "ProduDet", "Product", {}, {});
        return t;
    }();
    return table;
}

const CreateNew::Command *CreateNew::find(const QString &name)
{
    for (const Command &c : commands())
        if (c.names.contains(name))
            return &c;
    return nullptr;
}

bool CreateNew::run(const QString &name, const Context &context)
{
    const Command *c = find(name);
    if (!c || !CommandRegistry::permitted(name))
        return false;
    if (!CommandRegistry::instance().hasEditor(c->editor))
        return false;
    try {
        if (!AppContext::current().database.OpenConnection())
            return false;
        if (!c->button.isEmpty() && context.isVisible && !context.isVisible(c->button))
            return false;

        QWidget *owner = c->ownerIsMain ? context.owner : nullptr;
        QPointer<QWidget> *reference = referenceOf(c->reference);
        const bool needSave = openNew(*c, owner, reference);
        if (c->emptyReferenceAfter && reference)
            reference->clear();
        if (needSave)
            refreshIfShown(context, c->refreshKinds);
        return true;
    } catch (const std::exception &e) {
        QGuiApplication::restoreOverrideCursor();
        Dialogs::MsgBox(QString::fromLocal8Bit(e.what()));
        return false;
    }
}

bool CreateNew::runPOS(const Context &context)
{
    const auto pos = CommandRegistry::instance().command(QStringLiteral("frmPOS"));
    if (!pos || !CommandRegistry::permitted(QStringLiteral("cmdPOS")))
        return false;
    if (context.isVisible && !context.isVisible(QStringLiteral("cmdPOS")))
        return false;
    try {
        pos();
    } catch (const std::exception &e) {
        QGuiApplication::restoreOverrideCursor();
        Dialogs::MsgBox(QString::fromLocal8Bit(e.what()));
        return false;
    }
    refreshIfShown(context, {K::SalesReceipts, K::Items});
    return true;
}

QString CreateNew::functionKeyCommand(int key, const std::function<bool(const QString &)> &isVisible)
{
    QString target;
    QString command;
    switch (key) {
    case Qt::Key_F2: target = command = QStringLiteral("mnuLNew"); break;
    case Qt::Key_F3: target = command = QStringLiteral("mnuPrintInvoice"); break;
    case Qt::Key_F4: target = command = QStringLiteral("mnuLEdit"); break;
    case Qt::Key_F6: target = command = QStringLiteral("cmdnewReceive"); break;
    case Qt::Key_F9: target = command = QStringLiteral("cmdNewPorder"); break;
    case Qt::Key_F11: target = command = QStringLiteral("cmdNewOrder"); break;
    case Qt::Key_F12: target = command = QStringLiteral("cmdnewInvoice"); break;
    default: return {};
    }
    if (isVisible && !isVisible(target))
        return {};
    return command;
}
