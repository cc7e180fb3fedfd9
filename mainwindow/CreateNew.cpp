#include "mainwindow/CreateNew.h"

#include "mainwindow/CommandRegistry.h"
#include "mainwindow/MainServices.h"
#include "platform/Dialogs.h"

#include <QCursor>
#include <QGuiApplication>
#include <exception>

namespace {
enum Reference { RefInvoice, RefOrder, RefPOrder, RefReceiver, RefWorkOrder };

QPointer<QWidget> *referenceOf(int ref)
{
    OpenEditors &e = OpenEditors::instance();
    switch (ref) {
    case RefInvoice: return &e.ActiveInvoiceEditor;
    case RefOrder: return &e.ActiveOrderEditor;
    case RefPOrder: return &e.ActivePOrderEditor;
    case RefReceiver: return &e.ActiveReceiverEditor;
    case RefWorkOrder: return &e.ActiveWorkOrderEditor;
    default: return nullptr;
    }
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
        add({"cmdnewInvoice", "mnuNewInvoice"}, "Invoice", "Invoice", "cmdnewInvoice", {8, 10}, RefInvoice);
        add({"cmdSaleReceipt"}, "Invoice", "SaleReceipt", "cmdSaleReceipt", {21, 10}, RefInvoice)->emptyReferenceAfter = true;
        add({"mnuNewSalesReceipt"}, "Invoice", "SaleReceipt", {}, {21});
        add({"cmdNewOrder", "mnuNewOrder"}, "Invoice", "Order", "cmdNewOrder", {7}, RefOrder);
        add({"mnuNewEstimate"}, "Invoice", "Estimate", {}, {25});
        add({"cmdNewPorder", "mnuNewPOrder"}, "POrder", "POrder", "cmdNewPorder", {3}, RefPOrder)->vendorParty = true;
        add({"cmdnewReceive", "mnuNewReceiver"}, "Receiver", "Receiver", "cmdnewReceive", {4, 10}, RefReceiver)->vendorParty = true;
        add({"cmdNewPayment", "mnuNewPayment"}, "Payment", "Payment", "cmdNewPayment", {9})->textKey = true;
        add({"mnuNewPay"}, "Payment", "PaymentVen", {}, {5})->textKey = true;
        add({"cmdNewManufacture"}, "InvoiceO", "WorkOrder", "cmdNewManufacture", {10, 8}, RefWorkOrder)->manufacture = true;
        add({"mnuNewWorkOrder"}, "InvoiceO", "WorkOrder", {}, {22});
        add({"mnuNewTransfer"}, "InvoiceO", "Transfer", {}, {23});
        add({"mnuNewRMA"}, "CustomerRMA", "", {}, {40});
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
    const auto opener = CommandRegistry::instance().editor(c->editor);
    if (!opener)
        return false;
    try {
        if (!MainServices::instance().OpenConnection())
            return false;
        if (!c->button.isEmpty() && context.isVisible && !context.isVisible(c->button))
            return false;

        CommandRegistry::EditorRequest request;
        request.editor = c->editor;
        request.pbRegim = c->regim;
        request.key = -1;
        request.keyText = QStringLiteral("-1");
        request.pbNew = true;
        request.pbManufacture = c->manufacture;
        request.party = -1;
        request.owner = c->ownerIsMain ? context.owner : nullptr;
        request.reference = referenceOf(c->reference);
        const bool needSave = opener(request);
        if (c->emptyReferenceAfter && request.reference)
            request.reference->clear();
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
    refreshIfShown(context, {21, 10});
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
