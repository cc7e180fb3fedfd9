#pragma once
// The balance views with the views they read, in creation order: what the
// customer and vendor editors' tests build.

#include "database/views/ViewCatalogue.h"

#include <QStringList>

inline QStringList balanceViews()
{
    return ModuleSQL::inCreationOrder({QStringLiteral("CustomerTotal"), QStringLiteral("CustomerPaid"),
                                      QStringLiteral("CustomerBalance"), QStringLiteral("VendorTotal"),
                                      QStringLiteral("VendorPaid"), QStringLiteral("VendorBalance")});
}
