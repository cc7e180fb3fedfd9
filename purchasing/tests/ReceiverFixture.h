#pragma once
// Rows and helpers shared by the item receipt tests.

#include "core/Module1.h"
#include "purchasing/ReceiverDocument.h"
#include "purchasing/ReceiverSave.h"
#include "testsupport/SharedConnectionFixture.h"

#include <QFile>
#include <QProcess>
#include <QStringList>

namespace ReceiverTests {

inline QStringList receiverViews()
{
    return viewsWithTheirSources({QStringLiteral("ReceivPay"), QStringLiteral("SalePr"), QStringLiteral("Stock")});
}

// Locations 1 and 2, a second currency at 1.25, vendor 7, items A, B, C and
// the group KIT (2 A, 1 B, 3 C), a stored receipt R-1 (5 A at 10).
inline const char *const receiverRows = R"SQL(
INSERT INTO Warehouse (PKey, WarehouseName, FullName) VALUES (1,'Main','Main'),(2,'Back','Back');
INSERT INTO Status (StatusCode, StatusName) VALUES (0,'Approved'),(1,'Waiting'),(2,'Cancel');
INSERT INTO Currencies (PKey, CurrCode, ExchangeRate) VALUES (1,'USD',1),(2,'EUR',1.25),(3,'GBP',2);
INSERT INTO Vendor (VendorKey, VendorNomer, CompanyName, FullName) VALUES (7,'V-7','Acme','Acme');
INSERT INTO Product (ProductKey, ProductCode, ProductName, FullName, PODescription, InvDescription, ProdType, TaxInv, TaxPO, SalesPrice, ListPrice, YourCost, PrefVendorKey)
  VALUES (1,'A','A','A','Part A','Sell A',2,1,1,15,10,9,0),(2,'B','B','B','Part B','Sell B',2,0,0,30,20,18,0),
         (3,'KIT','KIT','KIT','Kit','Sell kit',7,1,1,100,40,0,0),(4,'C','C','C','Part C','Sell C',2,1,0,8,5,4,0);
INSERT INTO ProductSet (PKey, ProductGroup, Component, Quantity) VALUES (1,3,1,2),(2,3,2,1),(3,3,4,3);
INSERT INTO Receiver (ReceiverKey, ReceiverNomer, TxnType, Date, Vendor, Status, Warehouse, CurrKey, ExchangeRate)
  VALUES (10,'R-1',0,'2024-03-01 00:00:00',7,0,1,1,1);
INSERT INTO ReceiverDetail (RecDetKey, ReceiverNomer, ProductKey, ProductCode, Description, ToDayReceiv, ReceivPrice, Costs, Extention, ItemType, Taxable, Warehouse, Status)
  VALUES (20,'R-1',1,'A','Part A',5,10,10,50,2,'Y',1,0);
)SQL";

inline void loadReceiverRows(const SharedConnectionFixture &fx)
{
    fx.script(QString::fromLatin1(receiverRows));
    if (!fx.isServer())
        return;
    for (const char *t : {"Receiver|ReceiverKey", "ReceiverDetail|RecDetKey", "Product|ProductKey", "ProductSet|PKey"}) {
        const QStringList p = QString::fromLatin1(t).split(QLatin1Char('|'));
        fx.scalar(QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', '%2'), 1000)").arg(p[0].toLower(), p[1].toLower()));
    }
}

// A receipt document whose messages and questions are recorded; questions
// take the answers queued in `answers` (No when none is left).
struct Doc
{
    Purchasing::ReceiverDocument d;
    QStringList messages, titles, questions, questionTitles;
    QList<bool> answers;
    explicit Doc(const QString &regim = QStringLiteral("Receiver"), int key = -1)
    {
        d.pbRegim = regim;
        d.pbReceiverKey = key;
        d.pbNew = key < 0;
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
        while (d.lineCount() <= row)
            d.addLine();
        d.setLineValue(row, QStringLiteral("ProductCode"), code);
        d.setLineValue(row, QStringLiteral("Description"), code);
        d.setLineValue(row, QStringLiteral("ProductKey"), productKey);
        d.setLineValue(row, QStringLiteral("ToDayReceiv"), q);
        d.setLineValue(row, QStringLiteral("ReceivPrice"), p);
        d.setLineValue(row, QStringLiteral("Taxable"), QStringLiteral("Y"));
        d.setLineValue(row, QStringLiteral("ItemType"), type);
    }
    Purchasing::ReceiverSave::Outcome save(const QString &number = QString())
    {
        Purchasing::ReceiverSave s(d);
        Purchasing::ReceiverSaveRequest r;
        r.numberText = number.isNull() ? d.headerText(QStringLiteral("ReceiverNomer")) : number;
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
    if (fx.isServer())
        p.start(QStringLiteral("psql"), {QString::fromUtf8(qgetenv("TRO_PG_CONNINFO"))
                                             .replace(QStringLiteral("dbname=postgres"),
                                                      QStringLiteral("dbname=") + fx.db.databaseName()),
                                         QStringLiteral("-Atc"), sql});
    else
        p.start(QStringLiteral("sqlite3"), {fx.db.filePath(), sql});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {QStringLiteral("error: ") + QString::fromUtf8(p.readAllStandardError())};
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

}
