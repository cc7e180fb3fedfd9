/*
 * Turns the text of a QBXML answer into records: readQueryResponse() fills the collections of a
 * query kind, readAddResponse() picks one field out of the answer to a single request. Both pull
 * tokens through GuardedXml, whose failure state is sticky and makes the nested read loops unwind.
 * QueryParser looks child elements up in static field tables that name the property to fill or the
 * rule to apply. It works in document order, so identifiers have to precede the lines that link to
 * them. Repeated strings are shared through numbered places handed out while the tables are built.
 */
#include "accounting/qbxml/ResponseReader.h"

#include "accounting/qbxml/ResponseTokenizer.h"
#include "core/NumberRange.h"

#include <QHash>
#include <QLocale>
#include <QSet>
#include <QStringView>
#include <array>
#include <atomic>
#include <vector>

namespace modQuickBooks {

namespace {

using Token = ResponseTokenizer::Token;

// The response tokenizer with the caps: it refuses document types, deep
// nesting and (before it starts) oversized text; the tokenizer itself refuses
// entity references other than the predefined ones. Every token of a
// response passes through next(), so the checks hold wherever the caller is
// reading.
class GuardedXml
{
public:
    GuardedXml(const QString &text, const ReadLimits &limits) : m_in(text), m_limits(limits)
    {
        // Checked before the first token is asked for, so an oversized answer costs no parsing.
        // The limit itself is allowed: with maxCharacters 1000, a text of 1000 characters is read
        // and one of 1001 is refused.
        if (text.size() > limits.maxCharacters) {
            m_reason = QStringLiteral("The response is %1 characters long; responses longer than %2 characters "
                                      "are not read.")
                           .arg(text.size())
                           .arg(limits.maxCharacters);
            m_failed = true;
        }
    }

    // The single gate to the tokenizer. A failure found here or set through fail() is final: later
    // calls return Invalid without moving on, which is what lets the loops of this class end after
    // an error.
    Token next()
    {
        if (m_failed)
            return Token::Invalid;
        const Token t = m_in.next();
        switch (t) {
        case Token::StartElement:
            // Depth counts the elements now open, the root included. With maxDepth 3 the fourth
            // nested start tag fails, and the return below turns its token into Invalid, so the
            // caller does not see that element.
            if (++m_depth > m_limits.maxDepth)
                fail(QStringLiteral("The response nests elements more than %1 deep; no response of the "
                                    "accounting package does, so it is not read.")
                         .arg(m_limits.maxDepth));
            break;
        case Token::EndElement:
            --m_depth;
            break;
        case Token::DTD:
            fail(QStringLiteral("The response declares a document type. Responses of the accounting package "
                                "never do, and a declaration can make a reader fetch other files, so the "
                                "response is not read."));
            break;
        case Token::Invalid:
            m_failed = true;
            m_reason = QStringLiteral("%1 (line %2, column %3)")
                           .arg(m_in.errorString())
                           .arg(m_in.lineNumber())
                           .arg(m_in.columnNumber());
            break;
        default:
            break;
        }
        return m_failed ? Token::Invalid : t;
    }

    // True once the end of the text or a failure has been reached.
    bool done() const { return m_failed || m_in.atEnd(); }
    bool failed() const { return m_failed; }
    const QString &reason() const { return m_reason; }
    QStringView name() const { return m_in.name(); }
    QString attribute(QStringView name) const { return m_in.attribute(name); }

    // Reads the text of the current element to its end: the text of all its
    // descendants joined, leaving out the blanks that only lay out child elements.
    QString elementText()
    {
        QString none;
        return elementText(none);
    }

    // The same, sharing `last` (and keeping the text there) when a field's
    // single text equals it: the records of an answer repeat many values
    // (accounts, tax codes, prices, flags), and a shared value costs no
    // memory of its own.
    QString elementText(QString &last)
    {
        // The call starts right after the start tag. An element without content returns a null
        // string and leaves last as it was, so the value remembered from an earlier record stays
        // available.
        Token t = next();
        if (t == Token::EndElement)
            return QString();
        QString all;
        QString inked;
        if (t == Token::Characters) {
            // Most fields are one text: copied at most once, straight from
            // the token. The tokenizer keeps a text until the second text
            // after it, so the first one is still there whatever comes next.
            const QStringView first = m_in.text();
            // Asked now, because the next token replaces what isWhitespace() tells about.
            const bool blank = m_in.isWhitespace();
            t = next();
            if (t == Token::EndElement) {
                // Equal text returns the string already held, so both records refer to one buffer
                // through Qt's implicit sharing. The null test is needed because a null string
                // compares equal to an empty view.
                if (last.isNull() || QStringView(last) != first)
                    last = first.toString();
                return last;
            }
            // More than one token follows, so the slow path takes over with the first text already
            // collected. Blank text goes into all but not into inked, since it counts just when no
            // child element turns up.
            all = first.toString();
            if (!blank)
                inked = all;
        }
        bool hasChild = false;
        int depth = 0;
        // Starts with the token already in hand and calls next() only afterwards; fetching first
        // would lose it. Depth counts child elements opened inside the current one, so the end tag
        // met at depth 0 is the element's own.
        for (;; t = next()) {
            if (t == Token::Characters) {
                all += m_in.text();
                if (!m_in.isWhitespace())
                    inked += m_in.text();
            } else if (t == Token::StartElement) {
                hasChild = true;
                ++depth;
            } else if (t == Token::EndElement) {
                if (depth == 0)
                    break;
                --depth;
            } else if (t == Token::Invalid || done()) {
                // A failure or the end of the text leaves the loop with what was collected so far,
                // so the result means nothing until failed() has been looked at.
                break;
            }
        }
        // An element laid out as a blank, a child holding 12 and another blank yields 12, because
        // a child was seen. A text that arrives in several tokens without a child keeps its
        // blanks.
        return hasChild ? inked : all;
    }

    // Skips the current element to its end.
    void skip()
    {
        // The test depth-- == 0 compares before it subtracts. For A holding B, the start of B
        // makes depth 1, the end of B compares 1 and leaves 0, and the end of A compares 0 and
        // returns. The start tag of A must already have been read.
        int depth = 0;
        for (;;) {
            const Token t = next();
            if (t == Token::StartElement)
                ++depth;
            else if (t == Token::EndElement && depth-- == 0)
                return;
            else if (t == Token::Invalid || done())
                return;
        }
    }

    // Calls visit(name) for each child element of the current element; visit
    // reads the child to its end. Returns at the end of the current element.
    template <class Visit>
    void children(Visit visit)
    {
        // The loop keeps no depth of its own: it takes an end tag it meets as that of the current
        // element. A visit that returned before its child's end tag would therefore end this loop
        // early, and one that read too far would swallow a sibling.
        for (;;) {
            const Token t = next();
            if (t == Token::StartElement)
                visit(m_in.name());
            else if (t == Token::EndElement || t == Token::Invalid || done())
                return;
        }
    }

    // Reads to the end of the text (the rest must be well-formed too).
    void drain()
    {
        while (!done())
            next();
    }

    // Does not throw: the caller carries on until the following next(), which then answers Invalid
    // and lets the read loops end.
    void fail(const QString &reason)
    {
        m_failed = true;
        m_reason = reason;
    }

private:

    ResponseTokenizer m_in;
    ReadLimits m_limits;
    int m_depth = 0;
    bool m_failed = false;
    QString m_reason;
};

// Has to run while the reader stands on the response element's start tag, before another token is
// read, since the attributes belong to the current tag.
ResponseStatus readStatus(const GuardedXml &xml)
{
    return {xml.attribute(u"statusCode"), xml.attribute(u"statusSeverity"), xml.attribute(u"statusMessage")};
}

// The fields of the answers that hold amounts, quantities, rates and
// percentages.
bool isNumberField(QStringView name)
{
    // Holds element names, not property names: TaxRate is checked although itemFields() stores it
    // in SalesPrice. A number element added to a table as a Text field is checked only when its
    // name is listed here too.
    static const QSet<QString> names{
        QStringLiteral("AmountDue"), QStringLiteral("AppliedAmount"), QStringLiteral("AverageCost"),
        QStringLiteral("Balance"), QStringLiteral("BalanceRemaining"), QStringLiteral("Cost"),
        QStringLiteral("CreditLimit"), QStringLiteral("DiscountPct"), QStringLiteral("DiscountRate"),
        QStringLiteral("DiscountRatePercent"), QStringLiteral("Price"), QStringLiteral("PricePercent"),
        QStringLiteral("PurchaseCost"), QStringLiteral("Quantity"), QStringLiteral("QuantityDifference"),
        QStringLiteral("Rate"), QStringLiteral("RatePercent"), QStringLiteral("SalesPrice"),
        QStringLiteral("SalesTaxPercentage"), QStringLiteral("SalesTaxTotal"), QStringLiteral("Subtotal"),
        QStringLiteral("TaxRate"), QStringLiteral("TotalAmount"), QStringLiteral("TotalBalance"),
        QStringLiteral("Amount")};
    return names.contains(name.toString());
}

// A number field that holds a number no shop has (NaN, an infinity, beyond
// the amounts documents keep) stops the reading with the field named: each
// engine would store it differently, and nothing of the answer is taken.
void checkNumberField(GuardedXml &xml, QStringView name, const QString &value)
{
    if (!isNumberField(name))
        return;
    // Text that does not parse, an empty field included, passes: ok is false and the text is kept
    // as it came. The C locale makes the decimal point independent of the user's settings.
    bool ok = false;
    const double v = QLocale::c().toDouble(value.trimmed(), &ok);
    if (ok && !NumberRange::usable(v))
        xml.fail(QStringLiteral("The field %1 of the answer holds %2, which is not a usable amount or quantity, "
                                "so the answer was not read.")
                     .arg(name.toString(), NumberRange::shown(v)));
}

// For arithmetic on optional fields: empty text, words, NaN and infinities count as 0, so a caller
// that divides has to test for 0 itself, as valueDifferenceRule() does.
double numberOrZero(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

// What the reading of one child element of a record does.
template <class T>
struct Field
{
    // Selects which of the members below count. The pointers to members let one reading loop fill
    // records of different types.
    enum Kind : quint8 { Text, Ref, Address, Special };
    Kind kind = Text;
    QString T::*first = nullptr;   // Text: the property; Ref: the ListID property
    QString T::*second = nullptr;  // Ref: the FullName property
    int address = 0;               // Address: which address (0 bill, 1 ship)
    int special = 0;               // Special: what the record's reader does
    int slot = 0;                  // first of the field's places for its last values
};

// Places for the last value of each field of every table (a Ref takes two, an
// Address eight), handed out as the tables are built.
std::atomic<int> fieldSlots{0};

// Returns the count before the addition, so ranges do not overlap: after a Text field took place
// 0, a Ref gets 1 and 2 and the following field starts at 3. The counter is atomic because tables
// are built on first use, which may happen in different threads.
int takeSlots(int count)
{
    return fieldSlots.fetch_add(count);
}

// The keys are views and own no characters. They have to point at text that lives as long as the
// static tables, which the string literals used below do.
template <class T>
using FieldTable = QHash<QStringView, Field<T>>;

template <class T>
Field<T> text(QString T::*p)
{
    return {Field<T>::Text, p, nullptr, 0, 0, takeSlots(1)};
}
template <class T>
Field<T> ref(QString T::*id, QString T::*name)
{
    return {Field<T>::Ref, id, name, 0, 0, takeSlots(2)};
}
template <class T>
Field<T> address(int which)
{
    return {Field<T>::Address, nullptr, nullptr, which, 0, takeSlots(8)};
}
template <class T>
Field<T> special(int code)
{
    return {Field<T>::Special, nullptr, nullptr, 0, code, takeSlots(2)};
}

// The eight properties of an address, in the order Addr1 to Addr4, City,
// State, PostalCode, Country.
template <class T>
using AddressProps = std::array<QString T::*, 8>;

// The prefix is pasted onto the property names: TRO_QB_ADDRESS(Customer, ShipAddress) begins with
// &Customer::ShipAddress_Addr1. A record type needs all eight properties under that naming to be
// used here.
#define TRO_QB_ADDRESS(T, P)                                                                                          \
    AddressProps<T>                                                                                                    \
    {                                                                                                                  \
        &T::P##_Addr1, &T::P##_Addr2, &T::P##_Addr3, &T::P##_Addr4, &T::P##_City, &T::P##_State, &T::P##_PostalCode,  \
            &T::P##_Country                                                                                            \
    }

// Shares its index with AddressProps: child i goes to property i and to place slot + i. Changing
// the order on one side alone would put cities into states, for example.
const std::array<QStringView, 8> addressChildren = {u"Addr1", u"Addr2", u"Addr3", u"Addr4",
                                                    u"City",  u"State", u"PostalCode", u"Country"};

// Special readings of line and record children.
enum SpecialCode {
    // Numbering starts at 1, so the 0 that the other kinds of field carry is no rule. Readers skip
    // the element for a code they do not handle, which keeps the token position right.
    AmountRule = 1,
    ValueDifferenceRule,
    RatePercentRule,
    ItemRefRule,
    GroupLineId,
    GroupDesc,
    GroupTotal,
    GroupComponent,
    BillGroupItemRef,
    PlainLine,
    LineGroup,
    SalesOrPurchase,
    SalesAndPurchase,
    ComponentLine,
};

// ----- the tables -------------------------------------------------------------------------------------------------

const FieldTable<Customer> &customerFields()
{
    // Filled once, by the first caller; the language makes concurrent callers wait for the
    // finished table. The tables further down follow the same pattern and are read-only
    // afterwards.
    static const FieldTable<Customer> t = [] {
        using C = Customer;
        FieldTable<C> f;
        f.insert(u"ListID", text(&C::ListID));
        f.insert(u"FullName", text(&C::FullName));
        f.insert(u"TimeCreated", text(&C::TimeCreated));
        f.insert(u"TimeModified", text(&C::TimeModified));
        f.insert(u"EditSequence", text(&C::EditSequence));
        f.insert(u"Name", text(&C::Name));
        f.insert(u"Sublevel", text(&C::Sublevel));
        f.insert(u"IsActive", text(&C::IsActive));
        f.insert(u"CompanyName", text(&C::CompanyName));
        f.insert(u"FirstName", text(&C::FirstName));
        f.insert(u"LastName", text(&C::LastName));
        f.insert(u"Phone", text(&C::Phone));
        f.insert(u"AltPhone", text(&C::AltPhone));
        f.insert(u"Fax", text(&C::Fax));
        f.insert(u"Email", text(&C::Email));
        f.insert(u"Contact", text(&C::Contact));
        f.insert(u"AltContact", text(&C::AltContact));
        f.insert(u"Notes", text(&C::Notes));
        f.insert(u"Balance", text(&C::Balance));
        f.insert(u"AccountNumber", text(&C::AccountNumber));
        f.insert(u"CreditLimit", text(&C::CreditLimit));
        f.insert(u"JobStatus", text(&C::JobStatus));
        f.insert(u"JobDesc", text(&C::JobDesc));
        f.insert(u"JobStartDate", text(&C::JobStartDate));
        f.insert(u"JobProjectedEndDate", text(&C::JobProjectedEndDate));
        f.insert(u"JobEndDate", text(&C::JobEndDate));
        // The terms are accepted both as flat elements and as a TermsRef with children. The two
        // forms share their properties, so the one that comes later in the answer wins.
        f.insert(u"TermsRef_ListID", text(&C::TermsRef_ListID));
        f.insert(u"TermsRef_FullName", text(&C::TermsRef_FullName));
        f.insert(u"ParentRef", ref(&C::ParentRef_ListID, &C::ParentRef_FullName));
        f.insert(u"CustomerTypeRef", ref(&C::CustomerTypeRef_ListID, &C::CustomerTypeRef_FullName));
        f.insert(u"TermsRef", ref(&C::TermsRef_ListID, &C::TermsRef_FullName));
        f.insert(u"SalesTaxCodeRef", ref(&C::SalesTaxCodeRef_ListID, &C::SalesTaxCodeRef_FullName));
        f.insert(u"ItemSalesTaxRef", ref(&C::ItemSalesTaxRef_ListID, &C::ItemSalesTaxRef_FullName));
        f.insert(u"JobTypeRef", ref(&C::JobTypeRef_ListID, &C::JobTypeRef_FullName));
        f.insert(u"BillAddress", address<C>(0));
        f.insert(u"ShipAddress", address<C>(1));
        return f;
    }();
    return t;
}

const FieldTable<vendor> &vendorFields()
{
    static const FieldTable<vendor> t = [] {
        using V = vendor;
        FieldTable<V> f;
        f.insert(u"ListID", text(&V::ListID));
        f.insert(u"FullName", text(&V::FullName));
        f.insert(u"TimeCreated", text(&V::TimeCreated));
        f.insert(u"TimeModified", text(&V::TimeModified));
        f.insert(u"EditSequence", text(&V::EditSequence));
        f.insert(u"Name", text(&V::Name));
        f.insert(u"CompanyName", text(&V::CompanyName));
        f.insert(u"FirstName", text(&V::FirstName));
        f.insert(u"MiddleName", text(&V::MiddleName));
        f.insert(u"LastName", text(&V::LastName));
        f.insert(u"Phone", text(&V::Phone));
        f.insert(u"AltPhone", text(&V::AltPhone));
        f.insert(u"Email", text(&V::Email));
        f.insert(u"Contact", text(&V::Contact));
        f.insert(u"AltContact", text(&V::AltContact));
        f.insert(u"Balance", text(&V::Balance));
        f.insert(u"AccountNumber", text(&V::AccountNumber));
        f.insert(u"CreditLimit", text(&V::CreditLimit));
        f.insert(u"IsVendorEligibleFor1099", text(&V::IsVendorEligibleFor1099));
        f.insert(u"VendorTaxIdent", text(&V::VendorTaxIdent));
        f.insert(u"TermsRef", ref(&V::TermsRef_ListID, &V::TermsRef_FullName));
        f.insert(u"VendorTypeRef", ref(&V::VendorTypeRef_ListID, &V::VendorTypeRef_FullName));
        // The vendor's one address lands in the BillAddress properties, through entry 0 of
        // vendorAddresses in readRet().
        f.insert(u"VendorAddress", address<V>(0));
        return f;
    }();
    return t;
}

const FieldTable<Item> &itemFields()
{
    static const FieldTable<Item> t = [] {
        using I = Item;
        FieldTable<I> f;
        f.insert(u"ListID", text(&I::ListID));
        f.insert(u"EditSequence", text(&I::EditSequence));
        f.insert(u"FullName", text(&I::FullName));
        f.insert(u"TimeCreated", text(&I::TimeCreated));
        f.insert(u"TimeModified", text(&I::TimeModified));
        f.insert(u"IsActive", text(&I::IsActive));
        f.insert(u"Sublevel", text(&I::Sublevel));
        f.insert(u"Name", text(&I::Name));
        f.insert(u"SalesPrice", text(&I::SalesPrice));
        f.insert(u"Price", text(&I::Price));
        f.insert(u"PurchaseDesc", text(&I::PurchaseDesc));
        f.insert(u"PurchaseCost", text(&I::PurchaseCost));
        f.insert(u"AverageCost", text(&I::AverageCost));
        f.insert(u"IsPrintItemsInGroup", text(&I::IsPrintItemsInGroup));
        f.insert(u"SalesDesc", text(&I::SalesDesc));
        // From here some elements share a property with another one: ItemDesc goes where SalesDesc
        // goes, TaxRate and DiscountRatePercent go to SalesPrice, DiscountRate to Price.
        // SalesPrice alone does not tell whether it holds a price or a rate; ItemType keeps the
        // element the item came from.
        f.insert(u"ItemDesc", text(&I::SalesDesc));
        f.insert(u"TaxRate", text(&I::SalesPrice));
        f.insert(u"DiscountRate", text(&I::Price));
        f.insert(u"DiscountRatePercent", text(&I::SalesPrice));
        f.insert(u"ParentRef", ref(&I::ParentRef_ListID, &I::ParentRef_FullName));
        f.insert(u"SalesTaxCodeRef", ref(&I::SalesTaxCodeRef_ListID, &I::SalesTaxCodeRef_FullName));
        f.insert(u"PaymentMethodRef", ref(&I::PaymentMethodRef_ListID, &I::PaymentMethodRef_FullName));
        f.insert(u"DepositToAccountRef", ref(&I::DepositToAccountRef_ListID, &I::DepositToAccountRef_FullName));
        f.insert(u"IncomeAccountRef", ref(&I::IncomeAccountRef_ListID, &I::IncomeAccountRef_FullName));
        f.insert(u"COGSAccountRef", ref(&I::COGSAccountRef_ListID, &I::COGSAccountRef_FullName));
        f.insert(u"AssetAccountRef", ref(&I::AssetAccountRef_ListID, &I::AssetAccountRef_FullName));
        f.insert(u"PrefVendorRef", ref(&I::PrefVendorID, &I::PrefVendor));
        // These children hold further elements, so they cannot be read as plain text. readItem()
        // reads the two blocks into the same Item and makes a separate record of each component
        // line.
        f.insert(u"SalesOrPurchase", special<I>(SalesOrPurchase));
        f.insert(u"SalesAndPurchase", special<I>(SalesAndPurchase));
        f.insert(u"ItemInventoryAssemblyLine", special<I>(ComponentLine));
        f.insert(u"ItemGroupLine", special<I>(ComponentLine));
        return f;
    }();
    return t;
}

const FieldTable<Item> &salesOrPurchaseFields()
{
    static const FieldTable<Item> t = [] {
        using I = Item;
        FieldTable<I> f;
        f.insert(u"Desc", text(&I::Desc));
        f.insert(u"Price", text(&I::Price));
        f.insert(u"PricePercent", text(&I::PricePercent));
        f.insert(u"AccountRef", ref(&I::AccountRef_ListID, &I::AccountRef_FullName));
        return f;
    }();
    return t;
}

// Fields of the SalesAndPurchase block. They reuse properties of the outer table, so users of an
// Item need not know whether the prices came from inside a block.
const FieldTable<Item> &salesAndPurchaseFields()
{
    static const FieldTable<Item> t = [] {
        using I = Item;
        FieldTable<I> f;
        f.insert(u"SalesDesc", text(&I::SalesDesc));
        f.insert(u"SalesPrice", text(&I::SalesPrice));
        f.insert(u"PurchaseDesc", text(&I::PurchaseDesc));
        f.insert(u"PurchaseCost", text(&I::PurchaseCost));
        f.insert(u"PrefVendorRef", ref(&I::PrefVendorID, &I::PrefVendor));
        return f;
    }();
    return t;
}

// Either reference fills the same two properties. As plain Ref fields they keep the full name with
// its parents, whereas itemRefRule() cuts the names on document lines down to the last part.
const FieldTable<InvoiceItem> &componentFields()
{
    static const FieldTable<InvoiceItem> t = [] {
        using L = InvoiceItem;
        FieldTable<L> f;
        f.insert(u"Quantity", text(&L::Quantity));
        f.insert(u"Rate", text(&L::Rate));
        f.insert(u"ItemInventoryRef", ref(&L::ItemID, &L::ItemName));
        f.insert(u"ItemRef", ref(&L::ItemID, &L::ItemName));
        return f;
    }();
    return t;
}

// One record type serves ship methods, payment methods, customer messages and sales tax codes.
// IsTaxable is read for tax codes alone; in the other lists it is skipped as an unknown element.
const FieldTable<ShipMethod> &shortListFields(bool taxCode)
{
    auto make = [](bool withTaxable) {
        using S = ShipMethod;
        FieldTable<S> f;
        f.insert(u"ListID", text(&S::ListID));
        f.insert(u"TimeCreated", text(&S::TimeCreated));
        f.insert(u"TimeModified", text(&S::TimeModified));
        f.insert(u"EditSequence", text(&S::EditSequence));
        f.insert(u"Name", text(&S::Name));
        f.insert(u"IsActive", text(&S::IsActive));
        if (withTaxable)
            f.insert(u"IsTaxable", text(&S::IsTaxable));
        return f;
    };
    static const FieldTable<ShipMethod> plain = make(false);
    static const FieldTable<ShipMethod> withTaxable = make(true);
    return taxCode ? withTaxable : plain;
}

// Customer types, job types and vendor types are read into Customer records, of which only these
// few properties are filled.
const FieldTable<Customer> &typeFields()
{
    static const FieldTable<Customer> t = [] {
        using C = Customer;
        FieldTable<C> f;
        f.insert(u"ListID", text(&C::ListID));
        f.insert(u"TimeCreated", text(&C::TimeCreated));
        f.insert(u"TimeModified", text(&C::TimeModified));
        f.insert(u"EditSequence", text(&C::EditSequence));
        f.insert(u"Name", text(&C::Name));
        f.insert(u"FullName", text(&C::FullName));
        f.insert(u"IsActive", text(&C::IsActive));
        f.insert(u"ParentRef", ref(&C::ParentRef_ListID, &C::ParentRef_FullName));
        return f;
    }();
    return t;
}

// Serves standard and date-driven terms alike: a record gets the properties whose elements it
// carries and the rest stay untouched. Which kind it was is told by TermsType, set in
// readListRecord().
const FieldTable<Terms> &termsFields()
{
    static const FieldTable<Terms> t = [] {
        using T = Terms;
        FieldTable<T> f;
        f.insert(u"ListID", text(&T::ListID));
        f.insert(u"TimeCreated", text(&T::TimeCreated));
        f.insert(u"TimeModified", text(&T::TimeModified));
        f.insert(u"EditSequence", text(&T::EditSequence));
        f.insert(u"Name", text(&T::Name));
        f.insert(u"IsActive", text(&T::IsActive));
        f.insert(u"StdDueDays", text(&T::StdDueDays));
        f.insert(u"StdDiscountDays", text(&T::StdDiscountDays));
        f.insert(u"DiscountPct", text(&T::DiscountPct));
        f.insert(u"DayOfMonthDue", text(&T::DayOfMonthDue));
        f.insert(u"DueNextMonthDays", text(&T::DueNextMonthDays));
        f.insert(u"DiscountDayOfMonth", text(&T::DiscountDayOfMonth));
        return f;
    }();
    return t;
}

const FieldTable<Account> &accountFields()
{
    static const FieldTable<Account> t = [] {
        using A = Account;
        FieldTable<A> f;
        f.insert(u"ListID", text(&A::ListID));
        f.insert(u"TimeCreated", text(&A::TimeCreated));
        f.insert(u"TimeModified", text(&A::TimeModified));
        f.insert(u"EditSequence", text(&A::EditSequence));
        f.insert(u"Name", text(&A::Name));
        f.insert(u"IsActive", text(&A::IsActive));
        f.insert(u"FullName", text(&A::FullName));
        f.insert(u"Sublevel", text(&A::Sublevel));
        f.insert(u"AccountType", text(&A::AccountType));
        f.insert(u"AccountNumber", text(&A::AccountNumber));
        f.insert(u"Desc", text(&A::Desc));
        f.insert(u"Balance", text(&A::Balance));
        f.insert(u"TotalBalance", text(&A::TotalBalance));
        f.insert(u"AccountRet", text(&A::AccountRet));
        f.insert(u"ParentRef", ref(&A::Parent_ListID, &A::Parent_FullName));
        return f;
    }();
    return t;
}

// The header fields every transaction shares.
void addCommonHeaderFields(FieldTable<cInvoice> &f)
{
    using H = cInvoice;
    // Lines copy the TxnID as far as it has been read, so this element has to stand before the
    // lines of its document. QHash::insert() replaces an existing key, so a header table that
    // inserts one of these names after this call overrides the shared row.
    f.insert(u"TxnID", text(&H::TxnID));
    f.insert(u"EditSequence", text(&H::EditSequence));
    f.insert(u"TxnNumber", text(&H::TxnNumber));
    f.insert(u"RefNumber", text(&H::RefNumber));
    f.insert(u"TimeCreated", text(&H::TimeCreated));
    f.insert(u"TimeModified", text(&H::TimeModified));
    f.insert(u"TxnDate", text(&H::TxnDate));
    f.insert(u"IsPending", text(&H::IsPending));
    f.insert(u"DueDate", text(&H::DueDate));
    f.insert(u"IsPaid", text(&H::IsPaid));
    f.insert(u"Memo", text(&H::Invoice_Memo));
    f.insert(u"TermsRef", ref(&H::TermsRef_ListID, &H::TermsRef_FullName));
}

// Invoices, sales orders, estimates and sales receipts share one table; the names of their line
// and group elements are registered side by side.
const FieldTable<cInvoice> &salesHeaderFields()
{
    static const FieldTable<cInvoice> t = [] {
        using H = cInvoice;
        FieldTable<H> f;
        addCommonHeaderFields(f);
        f.insert(u"IsFinanceCharge", text(&H::IsFinanceCharge));
        f.insert(u"ShipDate", text(&H::ShipDate));
        f.insert(u"Subtotal", text(&H::Subtotal));
        f.insert(u"TotalAmount", text(&H::TotalAmount));
        f.insert(u"SalesTaxTotal", text(&H::SalesTaxTotal));
        f.insert(u"SalesTaxPercentage", text(&H::SalesTaxPercentage));
        f.insert(u"AppliedAmount", text(&H::AppliedAmount));
        f.insert(u"BalanceRemaining", text(&H::BalanceRemaining));
        f.insert(u"IsToBePrinted", text(&H::IsToBePrinted));
        f.insert(u"FOB", text(&H::FOB));
        f.insert(u"ShipMethodRef", ref(&H::ShipMethodRef_ListID, &H::ShipMethodRef_FullName));
        f.insert(u"CustomerRef", ref(&H::CustomerRef_ListID, &H::CustomerRef_FullName));
        f.insert(u"ARAccountRef", ref(&H::ARAccountRef_ListID, &H::ARAccountRef_FullName));
        f.insert(u"ItemSalesTaxRef", ref(&H::ItemSalesTaxRef_ListID, &H::ItemSalesTaxRef_FullName));
        f.insert(u"ClassRef", ref(&H::ClassRef_ListID, &H::ClassRef_FullName));
        f.insert(u"CustomerSalesTaxCodeRef",
                 ref(&H::CustomerSalesTaxCodeRef_ListID, &H::CustomerSalesTaxCodeRef_FullName));
        f.insert(u"CustomerMsgRef", ref(&H::CustomerMsgRef_ListID, &H::CustomerMsgRef_FullName));
        f.insert(u"BillAddress", address<H>(0));
        f.insert(u"ShipAddress", address<H>(1));
        for (QStringView line : {u"InvoiceLineRet", u"SalesOrderLineRet", u"EstimateLineRet", u"SalesReceiptLineRet"})
            f.insert(line, special<H>(PlainLine));
        for (QStringView group : {u"InvoiceLineGroupRet", u"SalesOrderLineGroupRet", u"EstimateLineGroupRet",
                                  u"SalesReceiptLineGroupRet"})
            f.insert(group, special<H>(LineGroup));
        return f;
    }();
    return t;
}

// Purchase orders are stored in the record type of sales documents, so some properties carry
// another meaning: the vendor sits in CustomerRef, the expected date in ShipDate, the vendor
// message in CustomerMsgRef_FullName and the order's total in AppliedAmount, not in TotalAmount.
const FieldTable<cInvoice> &purchaseOrderHeaderFields()
{
    static const FieldTable<cInvoice> t = [] {
        using H = cInvoice;
        FieldTable<H> f;
        addCommonHeaderFields(f);
        f.insert(u"IsFinanceCharge", text(&H::IsFinanceCharge));
        f.insert(u"Subtotal", text(&H::Subtotal));
        f.insert(u"SalesTaxTotal", text(&H::SalesTaxTotal));
        f.insert(u"SalesTaxPercentage", text(&H::SalesTaxPercentage));
        f.insert(u"BalanceRemaining", text(&H::BalanceRemaining));
        f.insert(u"IsToBePrinted", text(&H::IsToBePrinted));
        f.insert(u"FOB", text(&H::FOB));
        f.insert(u"ExpectedDate", text(&H::ShipDate));
        f.insert(u"TotalAmount", text(&H::AppliedAmount));
        f.insert(u"VendorMsg", text(&H::CustomerMsgRef_FullName));
        f.insert(u"ShipMethodRef", ref(&H::ShipMethodRef_ListID, &H::ShipMethodRef_FullName));
        f.insert(u"ARAccountRef", ref(&H::ARAccountRef_ListID, &H::ARAccountRef_FullName));
        f.insert(u"ItemSalesTaxRef", ref(&H::ItemSalesTaxRef_ListID, &H::ItemSalesTaxRef_FullName));
        f.insert(u"VendorRef", ref(&H::CustomerRef_ListID, &H::CustomerRef_FullName));
        f.insert(u"SalesTaxCodeRef", ref(&H::CustomerSalesTaxCodeRef_ListID, &H::CustomerSalesTaxCodeRef_FullName));
        f.insert(u"VendorAddress", address<H>(0));
        f.insert(u"ShipAddress", address<H>(1));
        f.insert(u"PurchaseOrderLineRet", special<H>(PlainLine));
        // Line groups of purchase orders come under either name, their lines
        // under the matching line name; both are read as sales groups are.
        f.insert(u"PurchaseOrderLineGroupRet", special<H>(LineGroup));
        f.insert(u"InvoiceLineGroupRet", special<H>(LineGroup));
        return f;
    }();
    return t;
}

// Bills, item receipts and inventory adjustments go into cInvoice too. The vendor sits in
// CustomerRef, either account reference in ARAccountRef, Tax2Total in SalesTaxPercentage and the
// amount due in AppliedAmount. No address is read.
const FieldTable<cInvoice> &billHeaderFields()
{
    static const FieldTable<cInvoice> t = [] {
        using H = cInvoice;
        FieldTable<H> f;
        addCommonHeaderFields(f);
        f.insert(u"TotalAmount", text(&H::TotalAmount));
        f.insert(u"Tax1Total", text(&H::SalesTaxTotal));
        f.insert(u"Tax2Total", text(&H::SalesTaxPercentage));
        f.insert(u"AmountDue", text(&H::AppliedAmount));
        f.insert(u"VendorRef", ref(&H::CustomerRef_ListID, &H::CustomerRef_FullName));
        f.insert(u"APAccountRef", ref(&H::ARAccountRef_ListID, &H::ARAccountRef_FullName));
        f.insert(u"AccountRef", ref(&H::ARAccountRef_ListID, &H::ARAccountRef_FullName));
        f.insert(u"ItemLineRet", special<H>(PlainLine));
        f.insert(u"InventoryAdjustmentLineRet", special<H>(PlainLine));
        f.insert(u"ItemGroupLineRet", special<H>(LineGroup));
        return f;
    }();
    return t;
}

// A plain line of a sales document: RatePercent is only kept.
const FieldTable<InvoiceItem> &salesLineFields()
{
    static const FieldTable<InvoiceItem> t = [] {
        using L = InvoiceItem;
        FieldTable<L> f;
        f.insert(u"TxnLineID", text(&L::TxnLineID));
        f.insert(u"Desc", text(&L::Desc));
        f.insert(u"Rate", text(&L::Rate));
        f.insert(u"RatePercent", text(&L::RatePercent));
        f.insert(u"Quantity", text(&L::Quantity));
        // Both elements run the same rule; when a line carries both, the one read last sets
        // Amount, while a Quantity and Rate already filled stay.
        f.insert(u"Amount", special<L>(AmountRule));
        f.insert(u"TotalAmount", special<L>(AmountRule));
        f.insert(u"ItemRef", special<L>(ItemRefRule));
        f.insert(u"ItemGroupRef", special<L>(ItemRefRule));
        f.insert(u"SalesTaxCodeRef", ref(&L::SalesTaxCodeRef_ListID, &L::SalesTaxCodeRef_FullName));
        return f;
    }();
    return t;
}

// A purchase-order line, and the component line of a sales or purchase-order group.
const FieldTable<InvoiceItem> &markedLineFields(bool withTotalAndGroupRef)
{
    // The wide table is for whole purchase-order lines, the narrow one for components inside a
    // group. Unlike in salesLineFields(), RatePercent is a rule here and rewrites the rate,
    // description and type of the line.
    auto make = [](bool wide) {
        using L = InvoiceItem;
        FieldTable<L> f;
        f.insert(u"TxnLineID", text(&L::TxnLineID));
        f.insert(u"Desc", text(&L::Desc));
        f.insert(u"Rate", text(&L::Rate));
        f.insert(u"Quantity", text(&L::Quantity));
        f.insert(u"RatePercent", special<L>(RatePercentRule));
        f.insert(u"Amount", special<L>(AmountRule));
        f.insert(u"ItemRef", special<L>(ItemRefRule));
        f.insert(u"SalesTaxCodeRef", ref(&L::SalesTaxCodeRef_ListID, &L::SalesTaxCodeRef_FullName));
        if (wide) {
            f.insert(u"TotalAmount", special<L>(AmountRule));
            f.insert(u"ItemGroupRef", special<L>(ItemRefRule));
        }
        return f;
    };
    static const FieldTable<InvoiceItem> line = make(true);
    static const FieldTable<InvoiceItem> component = make(false);
    return withTotalAndGroupRef ? line : component;
}

// The identifier, description and total are Special because the closing line needs them after the
// group line has been stored: readGroup() holds them in local variables until the group's end.
const FieldTable<InvoiceItem> &salesGroupFields()
{
    static const FieldTable<InvoiceItem> t = [] {
        using L = InvoiceItem;
        FieldTable<L> f;
        f.insert(u"TxnLineID", special<L>(GroupLineId));
        f.insert(u"Rate", text(&L::Rate));
        f.insert(u"Quantity", text(&L::Quantity));
        f.insert(u"IsPrintItemsInGroup", text(&L::IsPrintItemsInGroup));
        f.insert(u"ItemGroupRef", special<L>(ItemRefRule));
        f.insert(u"SalesTaxCodeRef", ref(&L::SalesTaxCodeRef_ListID, &L::SalesTaxCodeRef_FullName));
        f.insert(u"Desc", special<L>(GroupDesc));
        f.insert(u"TotalAmount", special<L>(GroupTotal));
        return f;
    }();
    return t;
}

// A line of a bill, item receipt or inventory adjustment, and (narrower) a
// component line of their groups.
const FieldTable<BillItem> &billLineFields(bool withTotalAndGroupRef)
{
    // Cost arrives in Rate and QuantityDifference in Quantity, so later code can treat bill and
    // adjustment lines alike.
    auto make = [](bool wide) {
        using L = BillItem;
        FieldTable<L> f;
        f.insert(u"TxnLineID", text(&L::TxnLineID));
        f.insert(u"Desc", text(&L::Desc));
        f.insert(u"Cost", text(&L::Rate));
        f.insert(u"RatePercent", special<L>(RatePercentRule));
        f.insert(u"Quantity", text(&L::Quantity));
        f.insert(u"QuantityDifference", text(&L::Quantity));
        f.insert(u"ValueDifference", special<L>(ValueDifferenceRule));
        f.insert(u"Amount", special<L>(AmountRule));
        f.insert(u"ItemRef", special<L>(ItemRefRule));
        f.insert(u"CustomerRef", ref(&L::CustomerRef_ListID, &L::CustomerRef_FullName));
        f.insert(u"ClassRef", ref(&L::ClassRef_ListID, &L::ClassRef_FullName));
        if (wide) {
            f.insert(u"TotalAmount", special<L>(AmountRule));
            f.insert(u"ItemGroupRef", special<L>(ItemRefRule));
        }
        return f;
    };
    static const FieldTable<BillItem> line = make(true);
    static const FieldTable<BillItem> component = make(false);
    return withTotalAndGroupRef ? line : component;
}

const FieldTable<BillItem> &billGroupFields()
{
    static const FieldTable<BillItem> t = [] {
        using L = BillItem;
        FieldTable<L> f;
        f.insert(u"TxnLineID", special<L>(GroupLineId));
        f.insert(u"ItemGroupRef", special<L>(BillGroupItemRef));
        f.insert(u"Cost", text(&L::Rate));
        f.insert(u"Quantity", text(&L::Quantity));
        f.insert(u"IsPrintItemsInGroup", text(&L::IsPrintItemsInGroup));
        f.insert(u"CustomerRef", ref(&L::CustomerRef_ListID, &L::CustomerRef_FullName));
        f.insert(u"ClassRef", ref(&L::ClassRef_ListID, &L::ClassRef_FullName));
        f.insert(u"Desc", special<L>(GroupDesc));
        f.insert(u"TotalAmount", special<L>(GroupTotal));
        return f;
    }();
    return t;
}

// Which Ret elements make which records.
enum class RetKind {
    // None is the answer for an element that is not in retKinds(); readRet() skips it.
    None, Customer, Vendor, Item, ShipMethod, PaymentMethod, CustomerMsg, SalesTaxCode, CustomerType, JobType,
    VendorType, StandardTerms, DateDrivenTerms, Account, SalesDoc, PurchaseOrder, Bill
};

// Several elements may lead to one kind. The switch in readRet() must have a case for each kind
// used here, because a record left unread would upset the token position.
const QHash<QStringView, RetKind> &retKinds()
{
    static const QHash<QStringView, RetKind> t = [] {
        QHash<QStringView, RetKind> k;
        k.insert(u"CustomerRet", RetKind::Customer);
        k.insert(u"VendorRet", RetKind::Vendor);
        for (QStringView item : {u"ItemServiceRet", u"ItemNonInventoryRet", u"ItemOtherChargeRet", u"ItemInventoryRet",
                                 u"ItemInventoryAssemblyRet", u"ItemSubtotalRet", u"ItemDiscountRet", u"ItemPaymentRet",
                                 u"ItemSalesTaxRet", u"ItemSalesTaxGroupRet", u"ItemGroupRet"})
            k.insert(item, RetKind::Item);
        k.insert(u"ShipMethodRet", RetKind::ShipMethod);
        k.insert(u"PaymentMethodRet", RetKind::PaymentMethod);
        k.insert(u"CustomerMsgRet", RetKind::CustomerMsg);
        k.insert(u"SalesTaxCodeRet", RetKind::SalesTaxCode);
        k.insert(u"CustomerTypeRet", RetKind::CustomerType);
        k.insert(u"JobTypeRet", RetKind::JobType);
        k.insert(u"VendorTypeRet", RetKind::VendorType);
        k.insert(u"StandardTermsRet", RetKind::StandardTerms);
        k.insert(u"DateDrivenTermsRet", RetKind::DateDrivenTerms);
        k.insert(u"AccountRet", RetKind::Account);
        for (QStringView doc : {u"InvoiceRet", u"SalesOrderRet", u"EstimateRet", u"SalesReceiptRet"})
            k.insert(doc, RetKind::SalesDoc);
        k.insert(u"PurchaseOrderRet", RetKind::PurchaseOrder);
        for (QStringView doc : {u"BillRet", u"ItemReceiptRet", u"InventoryAdjustmentRet"})
            k.insert(doc, RetKind::Bill);
        return k;
    }();
    return t;
}

bool isSalesComponent(QStringView name)
{
    return name == u"InvoiceLineRet" || name == u"SalesOrderLineRet" || name == u"EstimateLineRet"
        || name == u"SalesReceiptLineRet";
}

// Accepts both line names, to match the two group names in purchaseOrderHeaderFields().
bool isPurchaseOrderComponent(QStringView name)
{
    return name == u"InvoiceLineRet" || name == u"PurchaseOrderLineRet";
}

bool isBillComponent(QStringView name)
{
    return name == u"ItemLineRet" || name == u"InventoryAdjustmentLineRet";
}

// ----- the reader of one response --------------------------------------------------------------------------------

class QueryParser
{
public:
    QueryParser(GuardedXml &xml, QbCollections &c, const RandomSource &random) : m_xml(xml), m_c(c), m_random(random)
    {
    }

    // Reads the records of the current response element, to its end.
    void readResponseChildren()
    {
        m_xml.children([this](QStringView name) { readRet(name); });
    }

private:
    // The last value read into a field's place (see elementText).
    QString &last(int slot)
    {
        // Tables may be built while the parser is at work, so the vector grows on demand to the
        // number of places handed out by then, which exceeds the slot asked for. Growing moves the
        // strings: do not keep the reference over another call of last().
        if (size_t(slot) >= m_last.size())
            m_last.resize(size_t(fieldSlots.load()));
        return m_last[size_t(slot)];
    }

    template <class T>
    void readRef(T &record, QString T::*id, QString T::*name, int slot)
    {
        m_xml.children([&](QStringView child) {
            if (child == u"ListID")
                record.*id = m_xml.elementText(last(slot));
            else if (child == u"FullName")
                record.*name = m_xml.elementText(last(slot + 1));
            else
                m_xml.skip();
        });
    }

    template <class T>
    void readAddress(T &record, const AddressProps<T> &props, int slot)
    {
        m_xml.children([&](QStringView child) {
            for (int i = 0; i < 8; ++i) {
                if (child == addressChildren[size_t(i)]) {
                    record.*(props[size_t(i)]) = m_xml.elementText(last(slot + i));
                    return;
                }
            }
            m_xml.skip();
        });
    }

    // Reads the children of the current element into the record by the table;
    // onSpecial(code, record) reads the children the table marks Special.
    template <class T, class OnSpecial>
    void readRecord(T &record, const FieldTable<T> &table, const AddressProps<T> *addresses, OnSpecial onSpecial)
    {
        m_xml.children([&](QStringView child) {
            const auto it = table.constFind(child);
            // An element the table does not know is passed over with its content, so an answer may
            // hold more than the tables list.
            if (it == table.constEnd()) {
                m_xml.skip();
                return;
            }
            const Field<T> &f = *it;
            switch (f.kind) {
            case Field<T>::Text:
                record.*(f.first) = m_xml.elementText(last(f.slot));
                checkNumberField(m_xml, child, record.*(f.first));
                break;
            case Field<T>::Ref:
                readRef(record, f.first, f.second, f.slot);
                break;
            case Field<T>::Address:
                // Null means that the caller has no address properties; the child still has to be
                // read to its end.
                if (addresses)
                    readAddress(record, addresses[f.address], f.slot);
                else
                    m_xml.skip();
                break;
            case Field<T>::Special:
                // Passed through a member because onSpecial takes no slot. Reading a line sets it
                // again for the line's own fields, so a rule has to use or copy it before it reads
                // nested records.
                m_specialSlot = f.slot;
                onSpecial(f.special, record, child);
                break;
            }
        });
    }

    template <class T>
    void readPlain(T &record, const FieldTable<T> &table, const AddressProps<T> *addresses = nullptr)
    {
        readRecord(record, table, addresses, [this](int, T &, QStringView) { m_xml.skip(); });
    }

    template <class T>
    void add(KeyedCollection<T> &collection, std::shared_ptr<T> record, const QString &key)
    {
        collection.add(std::move(record), key);
    }

    // ----- line rules ------------------------------------------------------------------------------------------

    template <class L>
    static void amountRule(L &line, const QString &value)
    {
        // Fills gaps only: a line holding just the amount 30.00 becomes quantity 1 at rate 30.00.
        // It sees the elements that came earlier; a Quantity or Rate read later replaces what was
        // filled in.
        line.Amount = value;
        if (line.Quantity.isEmpty())
            line.Quantity = QStringLiteral("1");
        if (line.Rate.isEmpty())
            line.Rate = value;
    }

    static void valueDifferenceRule(BillItem &line, const QString &value)
    {
        line.Amount = value;
        if (line.Quantity.isEmpty())
            line.Quantity = QStringLiteral("1");
        // Here the rate is worked out per unit. A value of -45 with a quantity of -3 gives the
        // rate 15, and 10 with 3 gives 3.33333333333333, kept to 15 significant digits. With a
        // quantity of 0 the rate stays empty, which avoids a division by zero.
        if (line.Rate.isEmpty()) {
            const double quantity = numberOrZero(line.Quantity);
            if (quantity != 0)
                line.Rate = QString::number(numberOrZero(value) / quantity, 'g', 15);
        }
    }

    template <class L>
    static void ratePercentRule(L &line, const QString &value)
    {
        // RatePercent 8.25 on a line described as Discount gives the rate 8.25, the description
        // Discount followed by two blanks and a percent sign, and ItemType 100. The sign is
        // appended to the description read so far, so this counts on Desc standing before
        // RatePercent.
        line.Rate = value;
        line.Desc += QStringLiteral("  %");
        line.ItemType = QStringLiteral("100");
    }

    // Reads an item reference into ItemID and ItemName, keeping only the last part of the name:
    // Parts:Bolts:M6 becomes M6. A name without a colon is kept whole.
    template <class L>
    void itemRefRule(L &line)
    {
        const int slot = m_specialSlot;
        m_xml.children([&](QStringView child) {
            if (child == u"ListID") {
                line.ItemID = m_xml.elementText(last(slot));
            } else if (child == u"FullName") {
                QString &leaf = last(slot + 1);
                // Read without a shared place: the place holds the shortened name, and comparing
                // it with the full one would miss repeats. leafText looks into this string, which
                // must stay alive until the copy is made.
                const QString fullName = m_xml.elementText();
                const qsizetype colon = fullName.lastIndexOf(QLatin1Char(':'));
                const QStringView leafText = colon < 0 ? QStringView(fullName) : QStringView(fullName).mid(colon + 1);
                if (leaf.isNull() || QStringView(leaf) != leafText)
                    leaf = colon < 0 ? fullName : leafText.toString();
                line.ItemName = leaf;
            } else {
                m_xml.skip();
            }
        });
    }

    // The rules every line applies; true when the code was one of them.
    template <class L>
    bool lineRule(int code, L &line)
    {
        // A true result means the element has been read to its end. On false nothing was read, so
        // the caller has to skip the element itself.
        switch (code) {
        case AmountRule: {
            const QString amount = m_xml.elementText(last(m_specialSlot));
            // The rule also serves TotalAmount, so the check uses a fixed name; a TotalAmount
            // shows up as Amount in the failure message.
            checkNumberField(m_xml, u"Amount", amount);
            amountRule(line, amount);
            return true;
        }
        case RatePercentRule: {
            const QString rate = m_xml.elementText();
            checkNumberField(m_xml, u"RatePercent", rate);
            ratePercentRule(line, rate);
            return true;
        }
        case ItemRefRule:
            itemRefRule(line);
            return true;
        case ValueDifferenceRule:
            // Compiled in just for bill lines, as valueDifferenceRule() takes a BillItem. For
            // other line types the code leads to the false result.
            if constexpr (std::is_same_v<L, BillItem>) {
                valueDifferenceRule(line, m_xml.elementText());
                return true;
            }
            break;
        default:
            break;
        }
        return false;
    }

    template <class L>
    void addLine(KeyedCollection<L> &lines, std::shared_ptr<L> line)
    {
        // The line takes over the key it is filed under, so TxnLineID and the collection's key
        // agree even if the key differs from the identifier in the answer.
        line->TxnLineID = UniqueCollectionKey(lines, line->TxnLineID, m_random);
        // Copied before the move, so the key does not depend on the line still being reachable
        // during the add.
        const QString key = line->TxnLineID;
        lines.add(std::move(line), key);
    }

    // One line of the current element into the line collection, linked to the header.
    template <class L>
    void readLine(KeyedCollection<L> &lines, QString L::*link, const QString &txnId, const FieldTable<L> &table)
    {
        auto line = std::make_shared<L>();
        (*line).*link = txnId;
        readRecord(*line, table, static_cast<const AddressProps<L> *>(nullptr), [&](int code, L &l, QStringView) {
            if (!lineRule(code, l))
                m_xml.skip();
        });
        // Added after the line is complete, because its key rests on the TxnLineID, one of the
        // fields just read.
        addLine(lines, std::move(line));
    }

    // A line group: the group line, its component lines and a closing line
    // carrying the group's description and total. `header` gives the TxnID as
    // read so far.
    template <class L>
    void readGroup(KeyedCollection<L> &lines, QString L::*link, const cInvoice &header, const FieldTable<L> &groupTable,
                   const FieldTable<L> &componentTable, bool (*isComponent)(QStringView))
    {
        // Held by this function until the group ends, since fields of the group may still follow
        // its first component; they are written to the same object.
        auto group = std::make_shared<L>();
        (*group).*link = header.TxnID;
        group->ItemType = QStringLiteral("7");
        // Kept beside the group's TxnLineID, because addLine() may change that one while the
        // closing line is named after the original.
        QString groupId;
        QString groupDesc;
        QString groupTotal;
        bool groupAdded = false;
        // The group line is added just before its first component and not earlier, since its key
        // rests on the identifier read by then. The flag keeps later components, and the call
        // after the loop, from adding it again.
        auto addGroupLine = [&] {
            if (!groupAdded) {
                groupAdded = true;
                addLine(lines, group);
            }
        };
        m_xml.children([&](QStringView child) {
            // Tested before the table, which does not list component lines; otherwise they would
            // be skipped as unknown.
            if (isComponent(child)) {
                addGroupLine();
                readLine(lines, link, header.TxnID, componentTable);
                return;
            }
            const auto it = groupTable.constFind(child);
            if (it == groupTable.constEnd()) {
                m_xml.skip();
                return;
            }
            const Field<L> &f = *it;
            switch (f.kind) {
            case Field<L>::Text:
                (*group).*(f.first) = m_xml.elementText(last(f.slot));
                checkNumberField(m_xml, child, (*group).*(f.first));
                break;
            case Field<L>::Ref:
                readRef(*group, f.first, f.second, f.slot);
                break;
            case Field<L>::Address:
                m_xml.skip();
                break;
            case Field<L>::Special:
                m_specialSlot = f.slot;
                switch (f.special) {
                case GroupLineId:
                    groupId = m_xml.elementText();
                    group->TxnLineID = groupId;
                    break;
                case GroupDesc:
                    groupDesc = m_xml.elementText();
                    break;
                case GroupTotal:
                    groupTotal = m_xml.elementText();
                    break;
                case BillGroupItemRef:
                    m_xml.children([&](QStringView refChild) {
                        if (refChild == u"ListID") {
                            group->ItemID = m_xml.elementText();
                            // The count of lines stored so far is put behind the ListID, so two
                            // groups of one item get different identifiers: ListID A-1 with 4
                            // lines stored gives A-14. This replaces a TxnLineID read before it
                            // and also names the closing line.
                            groupId = group->ItemID + QString::number(lines.count());
                            group->TxnLineID = groupId;
                        } else if (refChild == u"FullName") {
                            group->ItemName = LeafName(m_xml.elementText());
                        } else {
                            m_xml.skip();
                        }
                    });
                    break;
                default:
                    if (!lineRule(f.special, *group))
                        m_xml.skip();
                    break;
                }
                break;
            }
        });
        // Does nothing after a component; a group without components gets its line here.
        addGroupLine();
        auto closing = std::make_shared<L>();
        (*closing).*link = header.TxnID;
        closing->ItemType = QStringLiteral("77");
        // The group's description and total go to the closing line alone. Quantity 1 with the
        // total as rate keeps quantity times rate equal to the amount.
        closing->Desc = groupDesc;
        closing->Quantity = QStringLiteral("1");
        closing->Rate = groupTotal;
        closing->Amount = groupTotal;
        // With the group identifier 5A this asks for 5A:F, which addLine() still passes through
        // UniqueCollectionKey().
        closing->TxnLineID = groupId + QStringLiteral(":F");
        addLine(lines, std::move(closing));
    }

    // ----- records ---------------------------------------------------------------------------------------------

    void readItem(QStringView elementName)
    {
        static const AddressProps<Item> *noAddresses = nullptr;
        auto item = std::make_shared<Item>();
        // Neighbouring items of one kind share a single string. The element name itself, such as
        // ItemServiceRet, becomes the ItemType.
        if (QStringView(m_lastItemType) != elementName)
            m_lastItemType = elementName.toString();
        item->ItemType = m_lastItemType;
        readRecord(*item, itemFields(), noAddresses, [&](int code, Item &it, QStringView) {
            switch (code) {
            case SalesOrPurchase:
                // Which block was present is kept as 0 or 1; an item with neither block keeps what
                // a new Item starts with.
                it.SalesAndPurchase = QStringLiteral("0");
                readPlain(it, salesOrPurchaseFields());
                break;
            case SalesAndPurchase:
                it.SalesAndPurchase = QStringLiteral("1");
                readPlain(it, salesAndPurchaseFields());
                break;
            case ComponentLine: {
                auto line = std::make_shared<InvoiceItem>();
                // The component points back at its item by the ListID read so far, so the ListID
                // has to precede the component lines.
                line->InvoiceID = it.ListID;
                readPlain(*line, componentFields());
                // Numbers run on over the whole answer and are not restarted per item: after a
                // first item with three components, the next item's first one is ID4. Restarting
                // would make keys collide in the shared collection.
                line->TxnLineID = QStringLiteral("ID") + QString::number(++m_componentCounter);
                const QString key = line->TxnLineID;
                add(m_c.colItemComponents, std::move(line), key);
                break;
            }
            default:
                m_xml.skip();
                break;
            }
        });
        const QString key = item->ListID;
        add(m_c.colItems, std::move(item), key);
    }

    void readSalesDoc()
    {
        // The order matters: salesHeaderFields() refers to the bill address as 0 and the ship
        // address as 1.
        static const AddressProps<cInvoice> addresses[2] = {TRO_QB_ADDRESS(cInvoice, BillAddress),
                                                            TRO_QB_ADDRESS(cInvoice, ShipAddress)};
        auto doc = std::make_shared<cInvoice>();
        readRecord(*doc, salesHeaderFields(), addresses, [&](int code, cInvoice &h, QStringView) {
            if (code == PlainLine)
                readLine(m_c.colSalesDocLines, &InvoiceItem::InvoiceID, h.TxnID, salesLineFields());
            else if (code == LineGroup)
                readGroup(m_c.colSalesDocLines, &InvoiceItem::InvoiceID, h, salesGroupFields(),
                          markedLineFields(false), isSalesComponent);
            else
                m_xml.skip();
        });
        // A document needs a key, so one without a TxnID gets a random one. With 7 significant
        // digits, a random value of 0.123456789 gives 123.4568.
        if (doc->TxnID.isEmpty())
            doc->TxnID = QString::number(double(float(m_random() * 1000.0)), 'g', 7);
        const QString key = doc->TxnID;
        add(m_c.colSalesDocs, std::move(doc), key);
    }

    void readPurchaseOrder()
    {
        static const AddressProps<cInvoice> addresses[2] = {TRO_QB_ADDRESS(cInvoice, BillAddress),
                                                            TRO_QB_ADDRESS(cInvoice, ShipAddress)};
        auto doc = std::make_shared<cInvoice>();
        readRecord(*doc, purchaseOrderHeaderFields(), addresses, [&](int code, cInvoice &h, QStringView) {
            // Whole order lines use the wide table, so a RatePercent marks them as percentage
            // lines, which a plain sales line does not do.
            if (code == PlainLine)
                readLine(m_c.colPurchaseOrderLines, &InvoiceItem::InvoiceID, h.TxnID, markedLineFields(true));
            else if (code == LineGroup)
                readGroup(m_c.colPurchaseOrderLines, &InvoiceItem::InvoiceID, h, salesGroupFields(),
                          markedLineFields(false), isPurchaseOrderComponent);
            else
                m_xml.skip();
        });
        const QString key = doc->TxnID;
        add(m_c.colPurchaseOrders, std::move(doc), key);
    }

    void readBill()
    {
        auto doc = std::make_shared<cInvoice>();
        readRecord(*doc, billHeaderFields(), static_cast<const AddressProps<cInvoice> *>(nullptr),
                   [&](int code, cInvoice &h, QStringView) {
                       if (code == PlainLine)
                           readLine(m_c.colBillLines, &BillItem::BillID, h.TxnID, billLineFields(true));
                       else if (code == LineGroup)
                           readGroup(m_c.colBillLines, &BillItem::BillID, h, billGroupFields(), billLineFields(false),
                                     isBillComponent);
                       else
                           m_xml.skip();
                   });
        const QString key = doc->TxnID;
        add(m_c.colBills, std::move(doc), key);
    }

    template <class T>
    void readListRecord(KeyedCollection<T> &collection, const FieldTable<T> &table, const QString &termsType = {})
    {
        auto record = std::make_shared<T>();
        // Decided at compile time because the other record types of this template need not have a
        // TermsType; for those the argument is ignored.
        if constexpr (std::is_same_v<T, Terms>)
            record->TermsType = termsType;
        readPlain(*record, table);
        const QString key = record->ListID;
        add(collection, std::move(record), key);
    }

    // Called on the start tag of a record. Each branch has to read the record to its end, as
    // children() requires of its visitor.
    void readRet(QStringView name)
    {
        static const AddressProps<Customer> customerAddresses[2] = {TRO_QB_ADDRESS(Customer, BillAddress),
                                                                    TRO_QB_ADDRESS(Customer, ShipAddress)};
        // There is one entry, so vendorFields() may use no address index other than 0.
        static const AddressProps<vendor> vendorAddresses[1] = {TRO_QB_ADDRESS(vendor, BillAddress)};
        switch (retKinds().value(name, RetKind::None)) {
        case RetKind::None:
            m_xml.skip();
            break;
        case RetKind::Customer: {
            auto c = std::make_shared<Customer>();
            readPlain(*c, customerFields(), customerAddresses);
            // Customers are filed by FullName, while vendors, items and the other lists use the
            // ListID; a look-up has to use the matching key.
            const QString key = c->FullName;
            add(m_c.colCustomers, std::move(c), key);
            break;
        }
        case RetKind::Vendor: {
            auto v = std::make_shared<vendor>();
            readPlain(*v, vendorFields(), vendorAddresses);
            const QString key = v->ListID;
            add(m_c.colVendors, std::move(v), key);
            break;
        }
        case RetKind::Item:
            readItem(name);
            break;
        case RetKind::ShipMethod:
            readListRecord(m_c.colShipMethods, shortListFields(false));
            break;
        case RetKind::PaymentMethod:
            readListRecord(m_c.colPaymentMethods, shortListFields(false));
            break;
        case RetKind::CustomerMsg:
            readListRecord(m_c.colCustomerMsgs, shortListFields(false));
            break;
        case RetKind::SalesTaxCode:
            readListRecord(m_c.colSalesTaxCodes, shortListFields(true));
            break;
        case RetKind::CustomerType:
            readListRecord(m_c.colCustomerTypes, typeFields());
            break;
        case RetKind::JobType:
            readListRecord(m_c.colJobTypes, typeFields());
            break;
        case RetKind::VendorType:
            readListRecord(m_c.colVendorTypes, typeFields());
            break;
        case RetKind::StandardTerms:
            // Both kinds of terms end up in one collection, told apart by the type given here.
            readListRecord(m_c.colTerms, termsFields(), QStringLiteral("Standard"));
            break;
        case RetKind::DateDrivenTerms:
            readListRecord(m_c.colTerms, termsFields(), QStringLiteral("DateDriven"));
            break;
        case RetKind::Account:
            readListRecord(m_c.colAccounts, accountFields());
            break;
        case RetKind::SalesDoc:
            readSalesDoc();
            break;
        case RetKind::PurchaseOrder:
            readPurchaseOrder();
            break;
        case RetKind::Bill:
            readBill();
            break;
        }
    }

    GuardedXml &m_xml;
    QbCollections &m_c;
    const RandomSource &m_random;
    int m_componentCounter = 0;
    // Belongs to one parser and is indexed by the slots of the tables; a place not used yet holds
    // a null string.
    std::vector<QString> m_last;
    int m_specialSlot = 0; // the slot of the Special field being read
    QString m_lastItemType;
};

// Empties the collections a query kind replaces.
void emptyCollectionsOfKind(int kind, QbCollections &c)
{
    // The kinds listed are those responseElementName() knows; a kind added there and not here
    // would pile new records on the old ones. Unknown kinds change nothing.
    switch (kind) {
    case 0: c.colCustomers.clear(); break;
    case 2: c.colVendors.clear(); break;
    // Components belong to items: old ones would point at replaced items, and the new keys, which
    // start again at ID1, would clash with theirs.
    case 4: c.colItems.clear(); c.colItemComponents.clear(); break;
    case 11: c.colShipMethods.clear(); break;
    case 12: c.colCustomerMsgs.clear(); break;
    case 13: c.colCustomerTypes.clear(); break;
    case 14: c.colJobTypes.clear(); break;
    case 15: c.colVendorTypes.clear(); break;
    case 16: c.colTerms.clear(); break;
    case 17: c.colPaymentMethods.clear(); break;
    case 18: c.colSalesTaxCodes.clear(); break;
    case 28: c.colAccounts.clear(); break;
    // These document kinds share one pair of collections, so reading estimates also drops the
    // invoices read before.
    case 6: case 8: case 23: case 25: case 30: case 32: case 42: case 44:
        c.colSalesDocs.clear();
        c.colSalesDocLines.clear();
        break;
    case 21: case 22:
        c.colPurchaseOrders.clear();
        c.colPurchaseOrderLines.clear();
        break;
    // Headers and lines are emptied together, so that no line is left without its document.
    case 19: case 20: case 34: case 36: case 38: case 40:
        c.colBills.clear();
        c.colBillLines.clear();
        break;
    default:
        break;
    }
}

}

// Some kinds come in pairs with one element name, such as 6 and 8, so the name does not tell them
// apart. A kind not listed gives an empty name, which readQueryResponse() reports as not read.
QString responseElementName(int kind)
{
    switch (kind) {
    case 0: return QStringLiteral("CustomerQueryRs");
    case 2: return QStringLiteral("VendorQueryRs");
    case 4: return QStringLiteral("ItemQueryRs");
    case 6: case 8: return QStringLiteral("InvoiceQueryRs");
    case 11: return QStringLiteral("ShipMethodQueryRs");
    case 12: return QStringLiteral("CustomerMsgQueryRs");
    case 13: return QStringLiteral("CustomerTypeQueryRs");
    case 14: return QStringLiteral("JobTypeQueryRs");
    case 15: return QStringLiteral("VendorTypeQueryRs");
    case 16: return QStringLiteral("TermsQueryRs");
    case 17: return QStringLiteral("PaymentMethodQueryRs");
    case 18: return QStringLiteral("SalesTaxCodeQueryRs");
    case 19: case 20: return QStringLiteral("BillQueryRs");
    case 21: case 22: return QStringLiteral("PurchaseOrderQueryRs");
    case 23: case 25: return QStringLiteral("SalesOrderQueryRs");
    case 28: return QStringLiteral("AccountQueryRs");
    case 30: case 32: return QStringLiteral("EstimateQueryRs");
    case 34: case 36: return QStringLiteral("ItemReceiptQueryRs");
    case 38: case 40: return QStringLiteral("InventoryAdjustmentQueryRs");
    case 42: case 44: return QStringLiteral("SalesReceiptQueryRs");
    default: return {};
    }
}

// Fills the collections of one query kind from an answer. They are replaced in a single step at
// the end, so on a load failure, an unknown kind or a missing response element the caller's
// collections stay as they were. A status other than 0 or a duplicate key still replaces them,
// with what had been read by then.
QueryReadResult readQueryResponse(const QString &response, int kind, QbCollections &collections,
                                  const ReadLimits &limits, const RandomSource &random)
{
    QueryReadResult result;
    GuardedXml xml(response, limits);
    const QString responseName = responseElementName(kind);

    // The records go into copies (cheap until changed), which replace the
    // collections only once the whole response has been found well-formed.
    QbCollections work = collections;
    // Old records of this kind are dropped from the copy first; otherwise a repeated query would
    // meet its own earlier keys.
    if (!responseName.isEmpty())
        emptyCollectionsOfKind(kind, work);
    QueryParser parser(xml, work, random);
    bool collecting = !responseName.isEmpty();
    bool sawResponse = false;
    while (!xml.done()) {
        // next() stands first so that the loop advances whatever the other tests say. Once
        // collecting is off, the rest of the text is still read, which lets a later syntax error
        // be noticed.
        if (xml.next() != Token::StartElement || !collecting || xml.name() != responseName)
            continue;
        sawResponse = true;
        const ResponseStatus status = readStatus(xml);
        // Any status code other than the text 0 ends the collecting, whatever the severity.
        // Records of earlier response elements stay in the copy.
        if (status.code != QLatin1String("0")) {
            collecting = false;
            result.outcome = ReadOutcome::StatusStopped;
            result.status = status;
            continue;
        }
        // A DuplicateKey leaves the reader deep inside the answer. With collecting off, the outer
        // loop merely reads on from there to the end, and the records before the duplicate are
        // kept.
        try {
            parser.readResponseChildren();
        } catch (const DuplicateKey &e) {
            collecting = false;
            result.outcome = ReadOutcome::Failed;
            result.reason = QStringLiteral("The response holds two records under the key \"%1\"; the second one "
                                           "and the records after it are not read.")
                                .arg(e.key());
        }
    }
    // Tested first, so a malformed or refused text overrides an outcome set in the loop, and the
    // working copy is thrown away.
    if (xml.failed()) {
        result.outcome = ReadOutcome::LoadFailed;
        result.reason = xml.reason();
        return result;
    }
    if (responseName.isEmpty()) {
        result.outcome = ReadOutcome::Failed;
        result.reason = QStringLiteral("Answers to query kind %1 are not read.").arg(kind);
        return result;
    }
    // An answer without the expected element must not count as an empty list, since that would
    // clear the caller's records.
    if (!sawResponse) {
        result.outcome = ReadOutcome::Failed;
        result.reason = QStringLiteral("The answer of the accounting package holds no %1, so nothing was read.")
                            .arg(responseName);
        return result;
    }
    // Also reached after a stopping status or a duplicate key: when the first response element
    // carries a status other than 0, the kind's collections end up empty.
    collections = std::move(work);
    return result;
}

// Reads the status and one field from the answer to a single request. For the request name
// CustomerAdd and the field ListID it looks for CustomerAddRs and takes the ListID found two
// levels below it, inside whatever record element the answer holds. The status is passed on
// unjudged, whatever its code.
AddResponseResult readAddResponse(const QString &response, const QString &requestName, const QString &field,
                                  const ReadLimits &limits)
{
    AddResponseResult result;
    GuardedXml xml(response, limits);
    const QString responseName = requestName + QStringLiteral("Rs");
    bool sawResponse = false;
    bool found = false;
    while (!xml.done()) {
        // Later elements of the same name are passed over, but the text is read to its end so that
        // broken markup is still found.
        if (xml.next() != Token::StartElement || sawResponse || xml.name() != responseName)
            continue;
        sawResponse = true;
        result.status = readStatus(xml);
        xml.children([&](QStringView) {
            xml.children([&](QStringView grandChild) {
                // The first match wins and later ones are skipped. Without a match fieldValue
                // stays as constructed and no failure is reported.
                if (!found && grandChild == field) {
                    found = true;
                    result.fieldValue = xml.elementText();
                } else {
                    xml.skip();
                }
            });
        });
    }
    if (xml.failed()) {
        // Drops a status or field read before the error, so the caller gets no values from a text
        // that failed.
        result = AddResponseResult{};
        result.outcome = AddResponseResult::LoadFailed;
        result.reason = xml.reason();
    } else if (!sawResponse) {
        result.outcome = AddResponseResult::NoResponseElement;
        result.reason = QStringLiteral("The answer of the accounting package holds no %1.").arg(responseName);
    }
    return result;
}

// Parts:Bolts:M6 gives M6, and a name ending in a colon gives an empty string. itemRefRule()
// applies the same cut on a view to save a copy, so a change of the rule belongs in both places.
QString LeafName(const QString &fullName)
{
    const qsizetype colon = fullName.lastIndexOf(QLatin1Char(':'));
    return colon < 0 ? fullName : fullName.mid(colon + 1);
}

}
