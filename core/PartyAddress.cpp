/*
 * Folds eight address parts into five printed lines, counting the lines used as it goes. Billing
 * values come through the caller's column function, so nothing here touches a database, and they
 * pass through the same packing.
 */
#include "core/PartyAddress.h"

namespace PartyAddress {

Lines packAddress(const Parts &parts, const Lines &previous)
{
    Lines line = previous;
    auto present = [&](int i) { return !parts[size_t(i)].trimmed().isEmpty(); };
    int n = 1;
    line[0] = parts[0];
    if (present(1)) {
        line[1] = parts[1];
        n = 2;
    }
    for (int i : {2, 3})
        if (present(i) && n < 5)
            line[size_t(n++)] = parts[size_t(i)];
    for (int i : {4, 5}) { // city, state
        if (!present(i))
            continue;
        if (n > 3)
            line[size_t(n - 1)] += QStringLiteral(", ") + parts[size_t(i)];
        else
            line[size_t(n++)] = parts[size_t(i)];
    }
    if (present(6) && n < 5) // postal code
        line[size_t(n++)] = parts[6];
    if (present(7)) { // country
        if (n > 4)
            line[size_t(n - 1)] += QStringLiteral(", ") + parts[7];
        else
            line[size_t(n++)] = parts[7];
    }
    return line;
}

namespace {

// Paired with Parts by position in billingLines, so the order must match the indexes packAddress
// reads: 4 is the city, 6 the postal code.
const char *const billing[] = {"BillingAddress1", "BillingAddress2", "BillingAddress3", "BillingAddress4",
                               "BillingCity",     "BillingState",    "BillingPostalCode", "BillingCountry"};

}

QString billingColumns()
{
    QStringList names;
    for (const char *name : billing)
        names << QLatin1String(name);
    return names.join(QLatin1Char(','));
}

Lines billingLines(const std::function<QVariant(const QString &column)> &column)
{
    Parts parts;
    for (size_t i = 0; i < parts.size(); ++i) {
        const QVariant v = column(QLatin1String(billing[i]));
        parts[i] = v.isNull() ? QString() : v.toString();
    }
    return packAddress(parts);
}

}
