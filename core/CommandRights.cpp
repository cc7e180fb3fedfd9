/*
 * Maps a list command to the rights it needs, tests them against a user, and decides which prices
 * a user may see. ofListCommand builds the rights from the kind's New and Edit rights plus, for
 * merges, the Edit rights read from the document kind table; allowed then demands each of them.
 * The overloads that take no user read Module1::CurrentSession.rights at the moment of the call.
 */
#include "core/CommandRights.h"

#include "core/DocumentKind.h"

#include <cstring>
#include <optional>

namespace CommandRights {

namespace R = Module1::Right;

namespace {

// The Edit rights of the kinds of document kept in the given header tables.
void addDocumentEdits(Rights &out, std::initializer_list<const char *> tables)
{
    // One table may serve several kinds: "Invoice" adds the Edit rights of invoices, sales
    // receipts, work orders and transfers. A table name that matches no kind adds nothing, so a
    // misspelt one would silently loosen the merge.
    for (DocumentKind kind : allDocumentKinds()) {
        const DocumentKindFacts &f = documentKindFacts(kind);
        if (!f.editRight)
            continue;
        for (const char *t : tables)
            if (std::strcmp(f.table, t) == 0)
                out.push_back(*f.editRight);
    }
}

struct KindRights
{
    R::Id newRight;
    R::Id editRight;
};

std::optional<KindRights> kindRights(const QString &regim)
{
    if (regim == QLatin1String("Product"))
        return KindRights{R::ProductNew, R::ProductEdit};
    if (regim == QLatin1String("Customer"))
        return KindRights{R::CustomerNew, R::CustomerEdit};
    if (regim == QLatin1String("Vendor"))
        return KindRights{R::VendorNew, R::VendorEdit};
    return std::nullopt;
}

}

Rights ofListCommand(const QString &regim, const QString &routine)
{
    const std::optional<KindRights> kind = kindRights(regim);
    if (!kind)
        return {};
    const auto is = [&routine](const char *name) { return routine == QLatin1String(name); };
    Rights out;
    if (is("MergeProducts") && regim == QLatin1String("Product")) {
        // The lines of every document that holds items, and the groups.
        out.push_back(kind->editRight);
        // With the item's own Edit right this makes ten rights, as "Invoice" stands for four kinds
        // and "Receiver" for two.
        addDocumentEdits(out, {"Invoice", "SOrder", "Estimate", "POrder", "Receiver"});
    } else if (is("MergeCustomers") && regim == QLatin1String("Customer")) {
        out.push_back(kind->editRight);
        addDocumentEdits(out, {"Invoice", "SOrder", "Estimate", "Payment"});
    } else if (is("ReplicateItem") || is("BulkAssemblies") || is("frmRangeEntry")
               || (is("cmdMulti_Click") && regim == QLatin1String("Product"))) {
        // They only add items (the multi entry writes new items alone).
        out.push_back(kind->newRight);
    } else if (is("mnuImport_Click") || is("mnuImportXML_Click") || is("mnuImportQB_Click")) {
        // They append records.
        out = {R::AllowImport, kind->newRight};
    } else if (is("mnuUpdateXls") || is("UpdateItemCode")) {
        // They change the records the file names.
        out = {R::AllowImport, kind->editRight};
    } else if (is("mnuImportAssemblyXML_Click")) {
        // New assemblies, and the components of those already there.
        out = {R::AllowImport, kind->newRight, kind->editRight};
    } else if (is("cmdNewPO_Click")) {
        out.push_back(R::POrderNew);
    }
    // Empty for a routine without a branch above, and allowed() passes an empty list for any user,
    // so a new command that writes needs its own branch.
    return out;
}

bool allowed(const Rights &rights, const Module1::UserRights &user)
{
    for (R::Id id : rights)
        if (!user.allowed(id))
            return false;
    return true;
}

bool allowed(const Rights &rights)
{
    return allowed(rights, Module1::CurrentSession.rights);
}

bool listCommandAllowed(const QString &regim, const QString &routine)
{
    return allowed(ofListCommand(regim, routine));
}

bool priceShown(Price price, const Module1::UserRights &user)
{
    switch (price) {
    case Price::None:
        return true;
    case Price::Cost:
        return user.allowed(R::Cost);
    case Price::Purchase:
        return user.allowed(R::Cost) && user.allowed(R::VendorPrice);
    }
    // Reached only by a value outside the enum, which shows no price.
    return false;
}

bool priceShown(Price price)
{
    return priceShown(price, Module1::CurrentSession.rights);
}

bool costsShown()
{
    return priceShown(Price::Cost);
}

}
