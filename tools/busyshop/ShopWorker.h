#pragma once

#include <QString>

// One workstation of the busy shop: a process of its own with its own
// connection, which until `untilMs` (milliseconds since the epoch) saves,
// pays, invoices orders, receives purchase orders and deletes through the
// program's own document classes (the editors' saves and the lists' Delete),
// and writes each operation to its journal (ShopJournal.h).
namespace Shop {

struct WorkerSetup
{
    QString connection; // the program's connection string
    QString folder;     // the run folder: journals, claims, locks
    QString name;       // "w3g2": workstation 3, its second process
    quint32 seed = 1;
    qint64 untilMs = 0;
};

int runWorker(const WorkerSetup &setup);

// The fixed parties and items every run starts from.
struct Catalogue
{
    static constexpr int customers[] = {201, 202, 203};
    static constexpr int vendors[] = {301, 302};
    static constexpr int items[] = {101, 102, 103, 104, 105, 106};
    // An assembly that work orders build of the items.
    static constexpr int assembly = 107;
    static double price(int item) { return double(item - 100) * 2.5; }
};

// The master rows of a new shop database (the location, the parties, the
// items), as statements for either engine.
QString catalogueRows();

}
