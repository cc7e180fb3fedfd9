#pragma once

#include <QHash>
#include <vector>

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
    KeyPairs customers, vendors, products, salesOrders, invoices, purchaseOrders, receivers, terms, warehouses;

    // A key of 0 or less gives 0; a key no copied row carries gives 0.
    static int find(const KeyPairs &pairs, qint64 key) { return key <= 0 ? 0 : pairs.find(key); }
    int FindCustomerKey(qint64 key) const { return find(customers, key); }
    int FindVendorKey(qint64 key) const { return find(vendors, key); }
    int FindProductKey(qint64 key) const { return find(products, key); }
    int FindSOrderKey(qint64 key) const { return find(salesOrders, key); }
    int FindInvoiceKey(qint64 key) const { return find(invoices, key); }
    int FindPOrderKey(qint64 key) const { return find(purchaseOrders, key); }
    int FindReceiverKey(qint64 key) const { return find(receivers, key); }
    int FindTermsKey(qint64 key) const { return find(terms, key); }
    // Location 1 is the company's own location in every database: keys of 1
    // or less, and keys no copied location carries, give 1.
    int FindWarehouseKey(qint64 key) const
    {
        if (key <= 1)
            return 1;
        const int k = warehouses.find(key);
        return k ? k : 1;
    }
};

}
