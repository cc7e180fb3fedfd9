// Marketplace sales-history files are downloaded by the shop and may be
// edited or damaged: any text must read without a crash, in time and memory
// proportional to its size, either as sales grouped into orders or as a
// refusal with a message. Every order holds rows of its own record number,
// in file order, none of them dispatched; every number read from a row is
// either refused or one an order can keep.

#include "exchange/MarketplaceFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

namespace {

void require(bool condition)
{
    if (!condition)
        abort();
}

QString cell(const Marketplace::SalesHistory &h, int row, const QString &column)
{
    const auto it = h.columns.constFind(column);
    if (it == h.columns.constEnd())
        return {};
    return h.rows.cell(row, *it).toString();
}

void checkMoney(const QString &text)
{
    bool ok = true;
    QString symbol;
    const double v = Module::MoneyTextToNumber(text, &symbol, &ok);
    require(std::isfinite(v) && std::fabs(v) <= Marketplace::LargestNumber);
    if (!ok)
        require(v == 0);
    require(symbol.size() <= text.size());
    // An amount read has no digits before it, and a text that has no
    // digit at all is either blank or refused.
    if (ok) {
        require(std::none_of(symbol.begin(), symbol.end(), [](QChar c) { return c.isDigit(); }));
        if (std::none_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); }))
            require(text.trimmed().isEmpty());
    }
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte: the prefix of the order numbers (none or "EB-") and
    // whether the rest is taken as UTF-8 or Latin-1 text.
    const uint8_t mode = data[0];
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const QString text = mode & 1 ? QString::fromLatin1(bytes) : QString::fromUtf8(bytes);
    const QString prefix = mode & 2 ? QStringLiteral("EB-") : QString();

    const QString useful = Marketplace::UsefulPart(text);
    if (useful.isEmpty()) {
        require(!text.contains(Marketplace::HeaderText));
        return 0;
    }
    require(useful.contains(Marketplace::HeaderText));
    Marketplace::SalesHistory h;
    try {
        h = Marketplace::ReadSalesHistory(useful, prefix);
    } catch (const std::runtime_error &e) {
        require(e.what()[0] != 0);
        return 0;
    }
    require(h.columnNames.value(0) == Marketplace::HeaderText);
    // The rows kept are the cells of the file as the table reader reads them.
    TableFiles::Table table;
    require(TableFiles::readCsvText(useful.toUtf8(), true, table));
    require(table.columns == h.columnNames);
    require(table.rows.size() == h.rows.rowCount());
    for (qsizetype r = 0; r < table.rows.size(); ++r) {
        require(h.rows.cellCount(r) <= table.columns.size());
        for (int c = 0; c < table.columns.size(); ++c)
            require(table.rows.at(r).at(c).toString() == h.rows.cell(r, c));
    }
    int last = -1;
    int seen = 0;
    for (const Marketplace::OrderRows &order : h.orders) {
        require(!order.rows.isEmpty());
        require(order.number.startsWith(prefix) && order.number.size() > prefix.size());
        require(order.rowsSeen > order.rows.last() && order.rowsSeen <= h.rows.rowCount());
        require(order.rowsSeen >= seen);
        seen = order.rowsSeen;
        for (const int row : order.rows) {
            require(row > last && row < h.rows.rowCount());
            last = row;
            require(prefix + cell(h, row, Marketplace::HeaderText).trimmed() == order.number);
            require(!Marketplace::ReadDate(cell(h, row, QStringLiteral("Dispatch Date "))).isValid());
            for (const char *money : {"Sale Price", "Postage and Packaging", "Total Price"})
                checkMoney(cell(h, row, QLatin1String(money)));
            double quantity = 0;
            if (Marketplace::ReadNumberText(cell(h, row, QStringLiteral("Quantity")), quantity)
                == Marketplace::NumberText::Number)
                require(std::isfinite(quantity) && std::fabs(quantity) <= Marketplace::LargestNumber);
            for (const char *date : {"Sale Date", "Paid on Date"}) {
                // The same text reads as the same date, parsed or remembered.
                const QString t = cell(h, row, QLatin1String(date));
                require(Marketplace::ReadDate(t) == Marketplace::ReadDate(QLatin1Char(' ') + t));
            }
            const QString title = Module1::DecodeXmlEntities(cell(h, row, QStringLiteral("Item Title")));
            require(title.size() <= cell(h, row, QStringLiteral("Item Title")).size());
        }
    }
    return 0;
}
