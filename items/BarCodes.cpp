/*
 * Recognises a database error caused by a duplicate bar code and words the message for an import
 * refused over one.
 */
#include "items/BarCodes.h"

#include "database/schema/Schema.h"
#include "platform/ado/Connection.h"

namespace ItemBarCodes {

bool isTaken(const ado::Error &e)
{
    // A database file names the column ("UNIQUE constraint failed:
    // Product.ProductCode"), a server the index.
    if (!ado::Connection::isUniqueViolation(e.item()))
        return false;
    const QString &text = e.item().Description;
    // Other unique indexes can be violated too, so the text must also name this column or this
    // index.
    const Schema::NumberIndex &index = Schema::barCodeIndex();
    return text.contains(index.table + u'.' + index.column, Qt::CaseInsensitive)
        || text.contains(index.name, Qt::CaseInsensitive);
}

bool isTaken(const std::exception &e)
{
    // The pointer form of the cast gives null for other exceptions instead of throwing, so they
    // count as not taken.
    const auto *error = dynamic_cast<const ado::Error *>(&e);
    return error && isTaken(*error);
}

QString importRefusedText(const QString &code, int row)
{
    const QString where = row > 0 ? QStringLiteral(" (row %1 of the file)").arg(row) : QString();
    // One arg call fills both places, so a code that itself contains "%2" stays as it is.
    const QString what = code.isEmpty() ? QStringLiteral("A bar code of the file") : QStringLiteral("The bar code \"%1\"%2").arg(code, where);
    return what
        + QStringLiteral(" belongs to another item already, or the file gives it to two items. A bar code belongs to "
                         "one item only: give each item a code of its own, or none. Nothing was imported.");
}

}
