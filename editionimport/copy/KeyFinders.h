#pragma once

#include <QHash>
#include <vector>

namespace ado {
class Connection;
}

// The key finders of the edition imports: a source row's key → the key of the
// destination row copied from it. Each copy step adds the pairs of the rows it
// writes, so a later step translates a reference without asking the database.
namespace EditionImport {

// Old key → new key; the first pair added for an old key wins, as the first
// row a query returns would.
class KeyPairs
{
public:
    void add(qint64 oldKey, int newKey)
    {
        if (!m_map.contains(oldKey))
            m_map.insert(oldKey, newKey);
    }
    // 0 for no pair.
    int find(qint64 oldKey) const { return m_map.value(oldKey, 0); }
    bool contains(qint64 oldKey) const { return m_map.contains(oldKey); }
    qsizetype size() const { return m_map.size(); }
    void clear() { m_map.clear(); }

private:
    QHash<qint64, int> m_map;
};

// frmMain.FindNewKey over pairs: 0 for the key 0 or no pair; any other key
// (negative ones too) is looked up.
int FindNewKey(const KeyPairs &pairs, qint64 key);
// The same over two arrays of equal bounds (old keys, new keys): the first
// position whose old key matches gives the new key.
int FindNewKey(const std::vector<int> &oldKeys, const std::vector<int> &newKeys, int key);

struct KeyFinders
{
    // The pairs of the rows copied in this run. A key none of them carries is
    // looked up in the destination by the column that keeps the source key
    // (UserKey of the party, item and document tables, ListID of locations
    // and payment terms): rows an earlier run brought over are found too.
    mutable KeyPairs customers, vendors, products, salesOrders, invoices, purchaseOrders, receivers, terms, warehouses;
    ado::Connection *destination = nullptr;

    // A key of 0 or less gives 0; a key no copied row carries gives 0.
    static int find(const KeyPairs &pairs, qint64 key) { return key <= 0 ? 0 : pairs.find(key); }
    int FindCustomerKey(qint64 key) const { return found(customers, key, "Customer", "CustomerKey", false); }
    int FindVendorKey(qint64 key) const { return found(vendors, key, "Vendor", "VendorKey", false); }
    int FindProductKey(qint64 key) const { return found(products, key, "Product", "ProductKey", false); }
    int FindSOrderKey(qint64 key) const { return found(salesOrders, key, "SOrder", "InvKey", false); }
    int FindInvoiceKey(qint64 key) const { return found(invoices, key, "Invoice", "InvKey", false); }
    int FindPOrderKey(qint64 key) const { return found(purchaseOrders, key, "POrder", "POrdKey", false); }
    int FindReceiverKey(qint64 key) const { return found(receivers, key, "Receiver", "ReceiverKey", false); }
    int FindTermsKey(qint64 key) const { return found(terms, key, "PaymentTerms", "PKey", true); }
    // Location 1 is the company's own location in every database: keys of 1
    // or less, and keys no location carries, give 1.
    int FindWarehouseKey(qint64 key) const
    {
        if (key <= 1)
            return 1;
        const int k = found(warehouses, key, "Warehouse", "PKey", true);
        return k ? k : 1;
    }

private:
    // The pair, else the destination's row (the first it returns), kept as
    // a pair for the next time; 0 when neither has one.
    int found(KeyPairs &pairs, qint64 key, const char *table, const char *keyColumn, bool byListId) const;
};
}
