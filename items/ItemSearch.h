#pragma once

#include "items/ItemReceiver.h"
#include "platform/ado/AdoTypes.h"
#include "platform/ado/Recordset.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <functional>
#include <vector>

// The rules of the item picker: the price list by document kind, the search
// texts of both database kinds with the typed values bound, the rows it lists,
// the saved filters and the hand-over of chosen items to the open editor.
namespace ItemSearch {

// ---- price list ----------------------------------------------------------

struct PriceEntry
{
    int code = 0;
    QString caption;
};

// Captions and switches of section CompanyForm of Kestrova.ini.
struct PriceSettings
{
    QString PriceName[5] = {QStringLiteral("Vendor price"), QStringLiteral("Sales price"), QStringLiteral("Sales price 2"),
                            QStringLiteral("Sales price 3"), QStringLiteral("Sales price 4")};
    bool ShowVendorPrice = true;
    bool ShowSalesPrice = true;
    bool ShowSalesPrice2 = true;
    bool ShowSalesPrice3 = true;
    bool ShowSalesPrice4 = true;
    bool ShowSalesPricePO = true;
    static PriceSettings read();
};

QList<PriceEntry> priceEntries(const QString &regim, const PriceSettings &settings, int invoiceCustomer);
// The tooltip of the list for a price code.
QString priceToolTip(int code, int invoiceCustomer);

// ---- filters and saved settings -------------------------------------------

enum MatchOption { BeginOfCode = 0, AnyPart = 1, EndOfCode = 2 };

struct Filters
{
    QString item;
    QString description;
    QString department;
    int option = BeginOfCode;
    bool onHand = false;
    int priceIndex = 0;
    bool anyText() const;
};

// Section ProductFormN of Kestrova.ini, names led by the kind.
Filters readSavedFilters(const QString &regim);
void writeSavedFilters(const QString &regim, const Filters &filters);

// The search runs at opening when a saved filter text is set, otherwise only
// for a table of fewer than 200 items.
bool searchAtOpening(const Filters &saved, int productCount);

// ---- queries ------------------------------------------------------------------

struct Query
{
    QString count;
    QString rows;
    QVariantList countParams;
    QVariantList rowsParams;
    // Set where the rows are read a page at a time: the first page, and the
    // page after a row, each with rowsParams and then (the last row's name,
    // its name again, its key when after a row) and the page size bound.
    QString firstPage;
    QString nextPage;
};

// The server builds the server text, the database file its own text.
Query buildQuery(const Filters &filters, int location, int invoiceCustomer, ado::Engine engine);

// ---- rows -----------------------------------------------------------------------

struct Row
{
    int productKey = 0;
    QString fullName;
    QString description;
    double onHand = 0;
    QString price;       // as shown in the price column
    double priceValue = 0;
    QString department;
};

// Reads the rows query on the shared connection a piece at a time and turns
// each row into what the list shows; priceCode 0 shows SalesPrice unrounded.
// With firstRows set, a database file reads that many rows when it opens and
// the rest as next() asks for them; a query with pages (the server's rows at
// a location) is read a page at a time; otherwise a server gives its whole
// result. A database file's reader holds the connection's open read until it
// has read every row or is destroyed; any other statement of the connection
// reads the rest first.
class RowReader
{
public:
    RowReader(const Query &query, const QString &regim, int location, int priceCode, int priceDecimals,
              qsizetype firstRows = 0);
    ~RowReader();
    RowReader(const RowReader &) = delete;
    RowReader &operator=(const RowReader &) = delete;

    // The next rows, at most count; an engine error reading them is raised.
    std::vector<Row> next(qsizetype count);
    bool atEnd() const;

    static constexpr qsizetype pageSize = 2000;

private:
    void readPage(qsizetype size);
    Row rowAt(qsizetype position) const;

    Query m_query;
    ado::RecordsetPtr m_rows;
    bool m_paged = false;
    bool m_pagesDone = false;
    bool m_afterRow = false;
    QString m_lastName;
    QVariant m_lastKey;
    int m_priceCode;
    int m_priceDecimals;
    qsizetype m_next = 0;
    int m_key = -1, m_name = -1, m_description = -1, m_poDescription = -1, m_quantity = -1, m_price = -1, m_department = -1;
};

// Every row at once.
std::vector<Row> readRows(const Query &query, const QString &regim, int location, int priceCode, int priceDecimals);
// RecCount of the count query.
qint64 readCount(const Query &query);

// "Do you really want to see 2500 items in this list? Try to use another filter."
QString tooManyQuestion(qint64 count);
constexpr qint64 askAbove = 2000;
// "125 records - 0.3sec."
QString recordLabel(qsizetype rows, qint64 elapsedMs);
// The caption of the "&Enter" button for a number of ticked rows.
QString enterCaption(int ticked);
// The key of a list row ("12_") and back.
QString rowKey(int productKey);
int keyOfRow(const QString &rowKey);

// ---- hand-over ----------------------------------------------------------------

// Kinds that add through the six-argument form.
bool passesPrice(const QString &regim);
// The open-editor reference of a kind ("" for kinds without one).
QString editorReference(const QString &regim);

struct Pick
{
    QString key;         // the row key
    double shownPrice = 0;
};

// Hands each pick to the receiver (none: nothing is added) and returns, per
// pick, whether the editor took it. Picks whose key is below 1 are skipped.
QList<bool> handOver(ItemReceiver *receiver, const QString &regim, const QList<Pick> &picks, double quantity,
                     const QString &priceCaption, int priceCode, bool withoutFind);

}
