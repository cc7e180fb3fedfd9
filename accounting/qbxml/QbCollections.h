#pragma once

#include "core/RecordClasses.h"

#include <QHash>
#include <QList>
#include <QString>
#include <array>
#include <memory>
#include <optional>
#include <stdexcept>

namespace modQuickBooks {

// Thrown when a record is added under a key its collection already holds.
class DuplicateKey : public std::runtime_error
{
public:
    explicit DuplicateKey(const QString &key)
        : std::runtime_error("duplicate collection key"), m_key(key)
    {
    }
    const QString &key() const { return m_key; }

private:
    QString m_key;
};

// Records of the accounting package in the order they arrived, each reachable
// by its key as well. Keys compare without regard to case, as the package's
// names and identifiers do. A record with an empty key is kept (and counted,
// and walked) but cannot be looked up, so several such records never collide.
// Records are shared: a consumer that holds one sees the changes of another.
// Copies are cheap until one of them changes.
template <class T>
class KeyedCollection
{
public:
    using Ptr = std::shared_ptr<T>;

    qsizetype count() const { return m_items.size(); }
    bool isEmpty() const { return m_items.isEmpty(); }
    // Position from 0.
    const Ptr &at(qsizetype i) const { return m_items.at(i); }
    const QString &keyAt(qsizetype i) const { return m_keys.at(i); }
    bool contains(const QString &key) const { return !key.isEmpty() && m_index.contains(fold(key)); }
    // The record under the key, or none.
    Ptr value(const QString &key) const
    {
        if (key.isEmpty())
            return {};
        const auto it = m_index.constFind(fold(key));
        return it == m_index.constEnd() ? Ptr() : m_items.at(*it);
    }
    // Adds the record at the end; throws DuplicateKey when the key is taken.
    void add(Ptr record, const QString &key)
    {
        if (!key.isEmpty()) {
            const QString folded = fold(key);
            if (m_index.contains(folded))
                throw DuplicateKey(key);
            m_index.insert(folded, m_items.size());
        }
        for (int f = 0; f < FieldCount; ++f)
            if (m_fieldIndex[f])
                m_fieldIndex[f]->insert(fieldKey(Field(f), *record), m_items.size());
        m_items.append(std::move(record));
        m_keys.append(key);
    }
    void clear()
    {
        m_items.clear();
        m_keys.clear();
        m_index.clear();
        for (auto &index : m_fieldIndex)
            index.reset();
    }

    // Look-ups by a field of the records, over a hash index built at the first
    // look-up and kept up to date by add(). Names compare trimmed and
    // upper-cased; ListID exactly. A record changed after it was added keeps
    // its old place in the index.
    enum Field { FullName, Name, FullNameOrName, ListID, FieldCount };
    // Position from 0 of the first record whose field equals the text; -1 when none.
    qsizetype firstWith(Field field, const QString &text) const
    {
        auto &index = m_fieldIndex[field];
        if (!index) {
            index.emplace();
            index->reserve(m_items.size());
            for (qsizetype i = 0; i < m_items.size(); ++i)
                index->insert(fieldKey(field, *m_items.at(i)), i);
        }
        thread_local QString scratch;
        const auto it = index->constFind(field == ListID ? text : lookupKey(text, scratch));
        return it == index->constEnd() ? -1 : *it;
    }
    qsizetype firstWithFullName(const QString &name) const
    {
        static_assert(requires(const T &r) { r.FullName; }, "the records of this collection have no full names");
        return firstWith(FullName, name);
    }
    qsizetype firstWithName(const QString &name) const
    {
        static_assert(requires(const T &r) { r.Name; }, "the records of this collection have no names");
        return firstWith(Name, name);
    }

    auto begin() const { return m_items.cbegin(); }
    auto end() const { return m_items.cend(); }

private:
    static QString fold(const QString &key)
    {
        // Identifiers are plain ASCII most of the time: no copy is needed
        // unless a letter changes.
        for (QChar c : key)
            if (c.unicode() >= 0x80 || (c >= u'A' && c <= u'Z'))
                return key.toCaseFolded();
        return key;
    }

    static QString nameKey(const QString &name) { return name.trimmed().toUpper(); }
    // nameKey() written into `scratch`, whose storage is used again from one
    // look-up to the next: plain ASCII names are trimmed and upper-cased in
    // place (as trimmed() and toUpper() do with them), others go through nameKey().
    static const QString &lookupKey(const QString &name, QString &scratch)
    {
        const QChar *p = name.constData();
        qsizetype from = 0;
        qsizetype to = name.size();
        for (qsizetype i = 0; i < to; ++i) {
            if (p[i].unicode() >= 0x80) {
                scratch = nameKey(name);
                return scratch;
            }
        }
        auto space = [](char16_t c) { return c == u' ' || (c >= 0x09 && c <= 0x0d); };
        while (from < to && space(p[from].unicode()))
            ++from;
        while (to > from && space(p[to - 1].unicode()))
            --to;
        scratch.resize(to - from);
        QChar *out = scratch.data();
        for (qsizetype i = from; i < to; ++i) {
            const char16_t c = p[i].unicode();
            out[i - from] = QChar(c >= u'a' && c <= u'z' ? char16_t(c - 0x20) : c);
        }
        return scratch;
    }
    static QString fieldKey(Field field, const T &r)
    {
        constexpr bool hasFullName = requires { r.FullName; };
        constexpr bool hasName = requires { r.Name; };
        constexpr bool hasListId = requires { r.ListID; };
        switch (field) {
        case FullName:
            if constexpr (hasFullName)
                return nameKey(r.FullName);
            break;
        case Name:
            if constexpr (hasName)
                return nameKey(r.Name);
            break;
        case FullNameOrName:
            if constexpr (hasFullName && hasName)
                return nameKey(r.FullName.trimmed().isEmpty() ? r.Name : r.FullName);
            break;
        case ListID:
            if constexpr (hasListId)
                return r.ListID;
            break;
        case FieldCount:
            break;
        }
        return {};
    }
    // A multi-hash would keep later records too; only the first of a name counts.
    struct FirstIndex : QHash<QString, qsizetype>
    {
        void insert(const QString &key, qsizetype position)
        {
            if (!contains(key))
                QHash<QString, qsizetype>::insert(key, position);
        }
    };

    QList<Ptr> m_items;
    QList<QString> m_keys;
    QHash<QString, qsizetype> m_index;
    mutable std::array<std::optional<FirstIndex>, FieldCount> m_fieldIndex;
};

// The records read from the package's answers to queries, one collection per
// kind of record.
struct QbCollections
{
    KeyedCollection<Customer> colCustomers;          // by FullName
    KeyedCollection<vendor> colVendors;              // by ListID
    KeyedCollection<Item> colItems;                  // by ListID
    KeyedCollection<InvoiceItem> colItemComponents;  // "ID1", "ID2" … over one parse
    KeyedCollection<ShipMethod> colShipMethods;      // the rest of the lists by ListID
    KeyedCollection<ShipMethod> colCustomerMsgs;
    KeyedCollection<Customer> colCustomerTypes;
    KeyedCollection<Customer> colJobTypes;
    KeyedCollection<Customer> colVendorTypes;
    KeyedCollection<Terms> colTerms;
    KeyedCollection<ShipMethod> colPaymentMethods;
    KeyedCollection<ShipMethod> colSalesTaxCodes;
    KeyedCollection<Account> colAccounts;
    KeyedCollection<cInvoice> colSalesDocs;          // documents by TxnID
    KeyedCollection<InvoiceItem> colSalesDocLines;   // lines by TxnLineID, made unique
    KeyedCollection<cInvoice> colPurchaseOrders;
    KeyedCollection<InvoiceItem> colPurchaseOrderLines;
    KeyedCollection<cInvoice> colBills;
    KeyedCollection<BillItem> colBillLines;
};

}
