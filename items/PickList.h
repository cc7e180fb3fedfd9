#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// The entries of a pick list that a document editor opens under a grid cell:
// texts in order, each with an optional item data value (a key). The window
// copies them into whatever control it shows.
class PickList
{
public:
    struct Entry
    {
        QString text;
        QVariant data;
    };

    void clear() { m_entries.clear(); }
    void addItem(const QString &text, const QVariant &data = {}) { m_entries.append({text, data}); }
    int count() const { return int(m_entries.size()); }
    const Entry &at(int i) const { return m_entries.at(i); }
    const QList<Entry> &entries() const { return m_entries; }
    QStringList texts() const
    {
        QStringList t;
        for (const Entry &e : m_entries)
            t << e.text;
        return t;
    }

private:
    QList<Entry> m_entries;
};
