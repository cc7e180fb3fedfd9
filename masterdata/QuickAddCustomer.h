#pragma once

#include <QString>

// The quick add of a customer or vendor: one row made from a few fields,
// written only when no matching record exists. A customer matches on name and
// e-mail together, a vendor on its name alone. Every field is stored trimmed;
// every value reaches the database as a bound parameter.
namespace QuickAdd {

struct Fields
{
    QString name;        // CustomNomer / VendorNomer and FullName
    QString phone;       // Phone1
    QString email;       // Email
    QString companyName; // CompanyName
    QString firstName;   // FirstName
    QString lastName;    // LastName
};

struct Result
{
    bool ok = false;     // a row was added
    int key = -1;        // its CustomerKey or VendorKey
    QString companyName, firstName, lastName, email;
};

// True when a typed text goes into the e-mail box: an "@" at its second
// character or later.
bool looksLikeEmail(const QString &typed);

// Adds the row unless the name is blank or a matching row exists. A failing
// write raises ado::Error and leaves nothing written.
Result add(bool vendor, const Fields &fields);

}
