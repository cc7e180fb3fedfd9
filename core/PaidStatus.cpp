/*
 * Builds both status lines here, so the test that recognises one compares with exactly the text
 * the writer produced.
 */
#include "core/PaidStatus.h"

#include "core/Module1.h"
#include "core/Money.h"

#include <algorithm>

namespace PaidStatus {

namespace {

QString paidLine(const QString &document)
{
    return QStringLiteral("This %1 was already paid").arg(document);
}

QString appliedLine(const QString &document)
{
    return QStringLiteral("Payments were already applied to this %1").arg(document);
}

}

QString statusLine(const QString &document, double total, double balanceDue)
{
    // A return with total -50 and balance -20 still owes 20; without the change of sign its
    // negative balance would read as paid.
    const double owed = total < 0 ? -balanceDue : balanceDue;
    if (Money::roundHalfAway(owed, std::max(0, Module1::AmountDecimals)) <= 0)
        return paidLine(document);
    return appliedLine(document);
}

bool isStatusLine(const QString &text, const QString &document)
{
    return text == paidLine(document) || text == appliedLine(document);
}

}
