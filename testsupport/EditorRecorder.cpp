/*
 * Turns the differing requests of the command registry into one OpenedEditor, so a test's single
 * callback can look at whichever editor was asked for. recordEditors goes through the request
 * types one by one; record drops those not asked for and registers a handler for the others. When
 * a request comes in, its fill function copies the fields into an OpenedEditor, the callback gets
 * that, and its bool goes back to the registry.
 */
#include "testsupport/EditorRecorder.h"

namespace TestSupport {

namespace {
// Serves only request types that have all of these fields; the payment and order lambdas below
// start from it and add their own.
template <class Request>
OpenedEditor fromDocument(const Request &r)
{
    OpenedEditor o;
    o.editor = QString::fromLatin1(Request::editor);
    o.pbRegim = r.pbRegim;
    o.key = r.key;
    o.keyText = r.keyText;
    o.pbNew = r.pbNew;
    o.party = r.party;
    o.pbGroup = r.pbGroup;
    o.pbRMA = r.pbRMA;
    o.saved = r.saved;
    o.previewOnly = r.previewOnly;
    o.printOnly = r.printOnly;
    o.owner = r.owner;
    o.reference = r.reference;
    return o;
}

template <class Request, class Fill>
void record(CommandRegistry &registry, const QStringList &names, std::function<bool(const OpenedEditor &)> opened,
            Fill fill)
{
    // An empty list lets every type through. Otherwise the name must equal the request's editor
    // string exactly, case included.
    if (!names.isEmpty() && !names.contains(QString::fromLatin1(Request::editor)))
        return;
    // Both functions are captured by copy, because the handler runs after recordEditors has
    // returned.
    registry.registerEditor<Request>([opened, fill](const Request &r) { return opened(fill(r)); });
}
}

void recordEditors(CommandRegistry &registry, std::function<bool(const OpenedEditor &)> opened, const QStringList &names)
{
    auto document = [](const auto &r) { return fromDocument(r); };
    record<InvoiceRequest>(registry, names, opened, document);
    record<ReceiverRequest>(registry, names, opened, document);
    record<PaymentRequest>(registry, names, opened, [](const PaymentRequest &r) {
        OpenedEditor o = fromDocument(r);
        o.pbInvKey = r.pbInvKey;
        o.pbCurrKey = r.pbCurrKey;
        return o;
    });
    record<CustomerRMARequest>(registry, names, opened, document);
    record<POrderRequest>(registry, names, opened, [](const POrderRequest &r) {
        OpenedEditor o = fromDocument(r);
        o.pbAutoRs1 = r.pbAutoRs1;
        o.pbSelectedItems = r.pbSelectedItems;
        o.itemKeys = r.itemKeys;
        o.itemNames = r.itemNames;
        o.itemQuantities = r.itemQuantities;
        return o;
    });
    record<InvoiceORequest>(registry, names, opened, [](const InvoiceORequest &r) {
        OpenedEditor o = fromDocument(r);
        o.pbManufacture = r.pbManufacture;
        return o;
    });
    // Filled by hand, so what is not set here keeps its OpenedEditor default, such as party -1 and
    // a null saved.
    record<CustDetRequest>(registry, names, opened, [](const CustDetRequest &r) {
        OpenedEditor o;
        o.editor = QString::fromLatin1(CustDetRequest::editor);
        o.pbRegim = r.pbRegim;
        o.key = r.key;
        o.pbNew = r.pbNew;
        o.owner = r.owner;
        o.reference = r.reference;
        return o;
    });
    record<ProduDetRequest>(registry, names, opened, [](const ProduDetRequest &r) {
        OpenedEditor o;
        o.editor = QString::fromLatin1(ProduDetRequest::editor);
        o.pbRegim = r.pbRegim;
        o.key = r.key;
        o.pbNew = r.pbNew;
        o.barCode = r.barCode;
        o.owner = r.owner;
        o.reference = r.reference;
        return o;
    });
    record<TemplateDesignerRequest>(registry, names, opened, [](const TemplateDesignerRequest &r) {
        OpenedEditor o;
        o.editor = QString::fromLatin1(TemplateDesignerRequest::editor);
        o.pbRegim = r.pbRegim;
        o.key = r.key;
        // Set explicitly because the default of OpenedEditor is true.
        o.pbNew = false;
        o.owner = r.owner;
        o.reference = r.reference;
        return o;
    });
}

}
