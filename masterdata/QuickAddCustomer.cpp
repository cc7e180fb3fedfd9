/*
 * Adds one Customer or Vendor row through an updatable recordset. The same recordset first looks
 * for a match, then takes the new row, and is read back after the write for the key and texts of
 * the result.
 */
#include "masterdata/QuickAddCustomer.h"

#include "core/Module1.h"
#include "platform/ado/Recordset.h"

namespace QuickAdd {

// "a@b" passes with the sign at index 1; "@home" (0) and "home" (-1, not found) do not.
bool looksLikeEmail(const QString &typed)
{
    return typed.indexOf(QLatin1Char('@')) >= 1;
}

Result add(bool vendor, const Fields &in)
{
    Result result;
    const QString name = in.name.trimmed();
    if (name.isEmpty())
        return result;
    const QString email = in.email.trimmed();
    ado::Recordset rs;
    if (vendor)
        rs.Open(QStringLiteral("select * from Vendor where VendorNomer = ?"), Module1::mConn, ado::adOpenStatic,
                ado::adLockOptimistic, {name});
    else
        rs.Open(QStringLiteral("select * from Customer where CustomNomer = ? AND Email = ?"), Module1::mConn,
                ado::adOpenStatic, ado::adLockOptimistic, {name, email});
    // A match leaves the result at its defaults, ok false and key -1, just as a blank name does.
    if (rs.RecordCount() > 0)
        return result;
    rs.AddNew();
    rs.setValue(vendor ? u"VendorNomer" : u"CustomNomer", name);
    rs.setValue(u"FullName", name);
    rs.setValue(u"Phone1", in.phone.trimmed());
    rs.setValue(u"Email", email);
    rs.setValue(u"CompanyName", in.companyName.trimmed());
    rs.setValue(u"FirstName", in.firstName.trimmed());
    rs.setValue(u"LastName", in.lastName.trimmed());
    rs.Update();
    // The added row has to be current still after Update for its key to be read here.
    result.key = int(Module1::NzDouble(rs.value(vendor ? u"VendorKey" : u"CustomerKey")));
    auto text = [&rs](QStringView column) { return Module1::NzText(rs.value(column)).toString(); };
    result.companyName = text(u"CompanyName");
    result.firstName = text(u"FirstName");
    result.lastName = text(u"LastName");
    result.email = text(u"Email");
    result.ok = result.key > 0;
    return result;
}

}
