/*
 * Seeds a test database and drives a work order or transfer document without its window. A test
 * loads the rows first, then builds a Doc, fills header and lines, and saves through the real
 * WorkOrderSave. Messages and questions land in the Doc's lists, so a test can compare them
 * afterwards. What was stored can be read back through the engine's command line client, a
 * separate process that sees committed rows only.
 */
#pragma once
// Rows and helpers shared by the work order and transfer tests.

#include "core/Module1.h"
#include "testsupport/SharedConnectionFixture.h"
#include "workorders/WorkOrderDocument.h"
#include "workorders/WorkOrderSave.h"

#include <QFile>
#include <QProcess>
#include <QStringList>

namespace WorkOrderTests {

inline QStringList workOrderViews()
{
    return viewsWithTheirSources({QStringLiteral("Stock")});
}

// Locations 1 Main and 2 Back (with an address), items A, B, C (parts),
// SRV (a service), KIT (a group of 1 A and 1 B), ASM (an assembly of 2 A,
// 1 B and 0.5 C), and stock received at Main: 4 A, 10 B, 10 C; 3 A at Back.
inline const char *const workOrderRows = R"SQL(
INSERT INTO Warehouse (PKey, WarehouseName, FullName, Address1, Address2, Address3, Address4)
  VALUES (1,'Main','Main','','','',''),(2,'Back','Back','1 Back St','Unit 2','Springfield','USA');
INSERT INTO Status (StatusCode, StatusName) VALUES (0,'Approved'),(1,'Waiting'),(2,'Cancel');
INSERT INTO Currencies (PKey, CurrCode, ExchangeRate) VALUES (1,'USD',1),(2,'EUR',1.25);
INSERT INTO Product (ProductKey, ProductCode, ProductName, FullName, InvDescription, ProdType, TaxInv, SalesPrice, SalesPrice2, ListPrice, YourCost)
  VALUES (1,'A','A','A','Part A',2,1,15,14,10,9),(2,'B','B','B','Part B',2,0,30,28,20,18),(3,'C','C','C','Part C',2,1,8,7,5,4),
         (4,'SRV','SRV','SRV','Service',1,0,40,40,0,0),(5,'KIT','KIT','KIT','Kit',7,1,100,90,40,0),
         (6,'ASM','ASM','ASM','Assembly',12,1,120,110,60,50);
INSERT INTO ProductSet (PKey, ProductGroup, Component, Quantity) VALUES (1,5,1,1),(2,5,2,1),(3,6,1,2),(4,6,2,1),(5,6,3,0.5);
INSERT INTO Receiver (ReceiverKey, ReceiverNomer, TxnType, Date, Status, Warehouse, CurrKey, ExchangeRate)
  VALUES (10,'R-1',0,'2024-03-01 00:00:00',0,1,1,1);
INSERT INTO ReceiverDetail (RecDetKey, ReceiverNomer, ProductKey, ProductCode, ToDayReceiv, ReceivPrice, Costs, ItemType, Warehouse, Status)
  VALUES (20,'R-1',1,'A',4,9,9,2,1,0),(21,'R-1',2,'B',10,18,18,2,1,0),(22,'R-1',3,'C',10,4,4,2,1,0),(23,'R-1',1,'A',3,9,9,2,2,0);
)SQL";

inline void loadWorkOrderRows(const SharedConnectionFixture &fx)
{
    fx.script(QString::fromLatin1(workOrderRows));
    // The rows carry explicit keys, which do not advance a PostgreSQL sequence. Without the calls
    // below, the next insert that draws its key from the sequence could get one already taken.
    if (!fx.isServer())
        return;
    for (const char *t : {"Receiver|ReceiverKey", "ReceiverDetail|RecDetKey", "Product|ProductKey", "ProductSet|PKey"}) {
        const QStringList p = QString::fromLatin1(t).split(QLatin1Char('|'));
        // The column argument is matched literally, so it has to be in lower case like the folded
        // column name. After setval to 1000 the next key is 1001, clear of the loaded keys.
        fx.scalar(QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', '%2'), 1000)").arg(p[0].toLower(), p[1].toLower()));
    }
}

// A document whose messages and questions are recorded; questions take the
// answers queued in `answers` (No when none is left).
struct Doc
{
    WorkOrders::WorkOrderDocument d;
    QStringList messages, titles, questions, questionTitles;
    QList<bool> answers;
    explicit Doc(const QString &regim = QStringLiteral("WorkOrder"), int key = -1)
    {
        d.pbRegim = regim;
        d.pbInvKey = key;
        // A negative key means a new document; the default -1 gives one.
        d.pbNew = key < 0;
        d.pbManufacture = regim == QLatin1String("WorkOrder");
        // Both handlers hold the address of this Doc, so a copy of it would go on recording into
        // the original.
        d.message = [this](const QString &t, const QString &title) {
            messages << t;
            titles << title;
        };
        d.ask = [this](const QString &t, const QString &title) {
            questions << t;
            questionTitles << title;
            return answers.isEmpty() ? false : answers.takeFirst();
        };
    }
    void setLine(int row, const QString &code, double q, double p, int productKey, int type = 2)
    {
        // Adds lines until the row exists: row 2 of a document with one line adds two.
        while (d.lineCount() <= row)
            d.addLine();
        d.setLineValue(row, QStringLiteral("ProductCode"), code);
        d.setLineValue(row, QStringLiteral("Description"), code);
        d.setLineValue(row, QStringLiteral("ProductKey"), productKey);
        d.setLineValue(row, QStringLiteral("Quantity"), q);
        d.setLineValue(row, QStringLiteral("UnitPrice"), p);
        d.setLineValue(row, QStringLiteral("Taxable"), QStringLiteral("Y"));
        d.setLineValue(row, QStringLiteral("ItemType"), type);
    }
    // The assembly ASM at a build quantity and price.
    void assembly(double quantity, double price)
    {
        // Key 6 is ASM in workOrderRows, so those rows must be loaded for the save to find it.
        d.pbProductKey = 6;
        d.txtProductNomer = QStringLiteral("ASM");
        d.txtProductName = QStringLiteral("Assembly");
        // QString::number keeps six significant digits by default: 1234.567 becomes 1234.57.
        d.txtQuantity = QString::number(quantity);
        d.txtPrice = QString::number(price);
    }
    WorkOrders::WorkOrderSave::Outcome save(const QString &number = QString(), bool sourceBlank = false)
    {
        WorkOrders::WorkOrderSave s(d);
        WorkOrders::WorkOrderSaveRequest r;
        // A null number stands for the one in the header. An empty but non-null string is passed
        // on, so a test can save with a blank number box.
        r.numberText = number.isNull() ? d.headerText(QStringLiteral("InvNomer")) : number;
        r.sourceLocationBlank = sourceBlank;
        return s.run(r);
    }
};

inline void writeIni(const QString &path, const QString &text)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(text.toUtf8());
}

// Rows as the engine's own client prints them ("a|b"), one per line.
inline QStringList cli(const SharedConnectionFixture &fx, const QString &sql)
{
    QProcess p;
    // The environment's connection string names the postgres database; its name is swapped for the
    // fixture's. With -At psql prints bare rows split by "|", as sqlite3 does by default, so one
    // expected text serves both engines.
    if (fx.isServer())
        p.start(QStringLiteral("psql"), {QString::fromUtf8(qgetenv("TRO_PG_CONNINFO"))
                                             .replace(QStringLiteral("dbname=postgres"),
                                                      QStringLiteral("dbname=") + fx.db.databaseName()),
                                         QStringLiteral("-Atc"), sql});
    else
        p.start(QStringLiteral("sqlite3"), {fx.db.filePath(), sql});
    // A client that fails, does not start or runs over 30 seconds yields one "error:" line, which
    // then shows up in the failed comparison.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {QStringLiteral("error: ") + QString::fromUtf8(p.readAllStandardError())};
    // Empty lines are dropped, which removes the one after the last newline but also a row whose
    // single column is null or empty.
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

}
