/*
 * Loads the parts of one document on demand and keeps each in an optional, so a part that came
 * back empty is not queried again either. The header comes first in practice: the party and line
 * queries take their arguments from its row, while payments need just the kind and key. Opening
 * the header also pulls in the payments for kinds whose balance they lower. Nothing is refreshed,
 * so a reader goes on showing the state it first read; a new reader is needed to see later
 * changes.
 */
#include "rendering/DocumentReader.h"

#include "core/DocumentKind.h"
#include "core/Module1.h"
#include "core/Money.h"
#include "core/PartyAddress.h"
#include "core/modFunctions.h"
#include "rendering/TemplateQueries.h"

#include <algorithm>

namespace Rendering {

namespace TQ = TemplateQueries;

namespace {

bool serverDatabase() { return Module1::DbKind == ado::Engine::PostgreSQL; }

// An empty query, for a kind that lacks this part, gives a DataSource that was never opened, which
// callers then cache like any other result.
DataSource openQuery(const TQ::Query &q)
{
    if (q.isEmpty())
        return {};
    return OpenDataSource(q.sql, q.params);
}

}

DocumentReader::DocumentReader(const QString &kind, qint64 key) : m_kind(kind), m_key(key) {}

const DataSource &DocumentReader::header() const
{
    if (!m_header) {
        m_header = openQuery(TQ::RecordQuery(m_kind, m_key, serverDatabase(), Module1::AmountDecimals));
        // m_header must already be set here: balanceDue() reads Total through value(), which calls
        // header() again, and that nested call has to find the row instead of starting another
        // load.
        const int column = m_header->column(QStringLiteral("BalanceDue"));
        if (column >= 0 && m_header->hasRow() && paymentsLowerBalance())
            m_header->rows.front()[column] = balanceDue();
    }
    return *m_header;
}

bool DocumentReader::paymentsLowerBalance() const
{
    const std::optional<DocumentKind> kind = documentKindFromName(m_kind);
    // An unknown kind name gives an empty optional, which equals none of these, so its stored
    // balance is left alone.
    return kind == DocumentKind::Invoice || kind == DocumentKind::Order || kind == DocumentKind::POrder
        || kind == DocumentKind::Receiver;
}

double DocumentReader::balanceDue() const
{
    if (!paymentsLowerBalance())
        return amount(QStringLiteral("BalanceDue"));
    // Read from the total, never from the header's BalanceDue, which holds
    // this value once the header is open. Total and paid amount are stored at
    // the amount decimals: the rounding only takes off the binary remainder
    // of the subtraction (and a "-0").
    const double open = Money::roundHalfAway(amount(QStringLiteral("Total")) - paid(),
                                             std::max(Module1::AmountDecimals, 2));
    // With two decimals, 100.10 less 100.00 comes out as 0.0999... and is rounded to 0.10. An
    // overpaid document keeps its negative balance.
    return open == 0 ? 0.0 : open;
}

double DocumentReader::amount(const QString &column) const
{
    return modFunctions::ToDoubleOrZero(value(column));
}

QString DocumentReader::number() const
{
    const QString column = TQ::NumberColumn(m_kind);
    if (column.isEmpty())
        return {};
    return Module1::NzText(value(column)).toString();
}

const DataSource &DocumentReader::party() const
{
    if (!m_party) {
        const QString column = TQ::PartyColumn(m_kind);
        // Checking exists() avoids a party query with a Null key when the document has no row.
        m_party = column.isEmpty() || !exists() ? DataSource() : openQuery(TQ::PartyQuery(m_kind, value(column)));
    }
    return *m_party;
}

QString DocumentReader::partyName() const
{
    const DataSource &p = party();
    return p.hasRow() ? Module1::NzText(p.value(0, QStringLiteral("PartyName"))).toString() : QString();
}

const DataSource &DocumentReader::company() const
{
    if (!m_company)
        m_company = OpenDataSource(TQ::CompanyQuery(), {});
    return *m_company;
}

const DataSource &DocumentReader::lines() const
{
    // Lines are looked up by document number, not by key, so the header row has to exist first.
    if (!m_lines)
        m_lines = exists() ? openQuery(TQ::LineQuery(m_kind, number(), serverDatabase())) : DataSource();
    return *m_lines;
}

const DataSource &DocumentReader::payments() const
{
    if (!m_payments)
        m_payments = openQuery(TQ::PaymentsQuery(m_kind, m_key));
    return *m_payments;
}

double DocumentReader::paid() const
{
    const DataSource &p = payments();
    return p.hasRow() ? modFunctions::ToDoubleOrZero(p.value(0, QStringLiteral("Paid"))) : 0;
}

std::array<QString, 5> DocumentReader::addressLines(const QString &prefix) const
{
    std::array<QString, 5> out;
    // Columns are numbered from 1: the prefix "ShipTo" reads ShipTo1 to ShipTo5.
    for (int i = 0; i < 5; ++i)
        out[size_t(i)] = Module1::NzText(value(prefix + QString::number(i + 1))).toString().trimmed();
    return out;
}

std::array<QString, 5> DocumentReader::billTo() const
{
    if (documentKindFromName(m_kind) == DocumentKind::Receiver) {
        const DataSource &vendor = party();
        if (!vendor.hasRow())
            return {};
        PartyAddress::Lines lines =
            PartyAddress::billingLines([&](const QString &column) { return vendor.value(0, column); });
        for (QString &line : lines)
            line = line.trimmed();
        return lines;
    }
    return addressLines(QStringLiteral("BillAddress"));
}

std::array<QString, 5> DocumentReader::shipTo() const
{
    return addressLines(QStringLiteral("ShipTo"));
}

QString PaymentKindText(const QVariant &paymentKind, const QVariant &paymentMethod)
{
    const QString kind = Module1::NzText(paymentKind).toString();
    // Trimming serves the blank test alone; a kind with text is returned with its spaces intact.
    if (!kind.trimmed().isEmpty())
        return kind;
    const double method = modFunctions::ToDoubleOrZero(paymentMethod);
    if (method <= 0)
        return {};
    const DataSource name = OpenDataSource(QStringLiteral("select PaymentMethod from PaymentMethod where PKey = ?"),
                                           {qint64(method)});
    return name.hasRow() ? Module1::NzText(name.value(0, 0)).toString() : QString();
}

}
