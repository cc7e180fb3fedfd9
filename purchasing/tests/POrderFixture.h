/*
 * Gives purchase order tests a known database state and a document they can drive without a
 * window. A test first loads the rows through the shared connection, then builds a Doc on a stored
 * key or on none for a new order, edits it and saves. Messages and group questions that the
 * document raises end up in the Doc, where the test can check them. The keys and amounts in the
 * rows depend on one another, so changing one usually means changing several.
 */
#pragma once
// The purchase order tests' shared rows and helpers: the company's ship-to,
// two vendors, items (BOLT, NUT, WASHER, the group KIT of the three, a tax
// item, a service LABOR), currencies, a stored order PO-30 of five lines
// whose first line was received 3 + 4 on two receipt lines, and a waiting
// order PO-31 with a vendor payment of 25.

#include "core/Module1.h"
#include "database/views/ViewCatalogue.h"
#include "purchasing/POrderDocument.h"
#include "purchasing/POrderSave.h"
#include "testsupport/SharedConnectionFixture.h"

#include <QStringList>

namespace POrderFixture {

// A test that needs a further view adds its name to this list.
inline QStringList views()
{
    return viewsWithTheirSources({QStringLiteral("POrderPay")});
}

inline const char *const rows = R"SQL(
INSERT INTO Warehouse (PKey, WarehouseName, FullName, Address1, Address2, Address3, Address4)
  VALUES (1,'Our Shop','_Company','','','',''),(2,'Depot','Depot','7 Dock Rd','Gate 3','Dayton','OH 45402'),
         (3,'Van','Van','','','','');
INSERT INTO Currencies (PKey, CurrCode, ExchangeRate) VALUES (1,'USD',1),(2,'EUR',1.25),(3,'GBP',2);
INSERT INTO Company (CompanyKey, CompanyName, ShippAddress1, ShippAddress2, ShippAddress3, ShippAddress4)
  VALUES (1,'Our Shop','1 Main St','Suite 2','Springfield','IL 62701');
INSERT INTO Vendor (VendorKey, VendorNomer, CompanyName, FullName, Salesperson, BillingAddress1, BillingAddress2,
                    BillingAddress3, BillingAddress4, BillingCity, BillingState, BillingCountry, BillingPostalCode,
                    Terms, CurrBalance, CurrKey, Hold, PrintNotesSt, Comments)
  VALUES (7,'V-7','Acme Supply','Acme','Bob','PO Box 1','Dept 9','Building C','Unit 4','Dayton','OH','USA','45402',
          3,5,3,0,1,'Deliver by noon'),
         (8,'V-8','Bolt Bros','Bolt Bros','Sue','','','','','','','','',0,0,1,1,0,'');
INSERT INTO Product (ProductKey, ProductCode, ProductName, FullName, PODescription, InvDescription, ProdType, TaxInv,
                     TaxPo, ListPrice, YourCost, SalesPrice, HoldSales)
  VALUES (1,'BOLT','BOLT','BOLT','Bolt','Bolt (sales)',2,1,1,10,6,15,0),
         (2,'NUT','NUT','NUT','Nut','Nut (sales)',2,0,0,0.5,0.3,1,0),
         (3,'WASHER','WASHER','WASHER','','Washer (sales)',2,1,0,0.2,0.1,0.5,1),
         (4,'KIT','KIT','KIT','Fastener kit','',7,1,0,0,0,0,0),
         (5,'STATE','STATE','STATE','State tax','',10,0,0,0,0,8.25,0),
         (6,'LABOR','LABOR','LABOR','Labor','',1,0,0,30,30,40,0);
INSERT INTO ProductSet (PKey, ProductGroup, Component, Quantity) VALUES (1,4,1,2),(2,4,2,4),(3,4,3,10);
INSERT INTO POrder (POrdKey, POrdNomer, Vendor, Status, Warehouse, CurrKey, ExchangeRate, Date, SubTotal, Total,
                    BalanceDue)
  VALUES (30,'PO-30',7,0,1,1,1,'2024-03-01 00:00:00',116,116,116),
         (31,'PO-31',7,1,1,1,1,'2024-03-02 00:00:00',50,50,25);
INSERT INTO POrderDetail (POrdDetKey, POrdNomer, POrdKey, ProductKey, ProductCode, Description, ItemType, Quantity,
                          UnitPrice, Extention, Taxable, Warehouse, Status)
  VALUES (41,'PO-30',30,1,'BOLT','Bolt',2,10,10,100,'Y',1,0),
         (42,'PO-30',30,2,'NUT','Nut',2,10,0.5,5,'N',1,0),
         (43,'PO-30',30,3,'WASHER','Washer',2,20,0.2,4,'Y',1,0),
         (44,'PO-30',30,6,'LABOR','Labor',1,0.2,30,6,'N',3,0),
         (45,'PO-30',30,2,'NUT','Nut 12',2,2,0.5,1,'N',1,0),
         (46,'PO-31',31,1,'BOLT','Bolt',2,5,10,50,'Y',1,0);
INSERT INTO Receiver (ReceiverKey, ReceiverNomer, POrdKey, POrdNomer, Vendor, Total, Status, DateReceived, CurrKey,
                      ExchangeRate)
  VALUES (50,'R-50',30,'PO-30',7,70,0,'2024-03-05 00:00:00',1,1);
INSERT INTO ReceiverDetail (RecDetKey, ReceiverNomer, ProductKey, ProductCode, POrdDetKey, POrdKey, ToDayReceiv,
                            Quantity, Status, Warehouse)
  VALUES (61,'R-50',1,'BOLT',41,30,3,10,0,1),(62,'R-50',1,'BOLT',41,30,4,10,0,1);
INSERT INTO PaymentVen (PaymentKey, PaymentNomer, Customer, PaidAmount, Status, CurrKey, ExchangeRate)
  VALUES (70,'PV-70',7,25,0,1,1);
INSERT INTO PaymentDetailVen (PayDetKey, PaymentNomer, InvKey, Payment, PaidAmount, Status)
  VALUES (71,'PV-70',31,'POrder',25,0);
INSERT INTO LastNum (PKey, POrdNomer) VALUES (1,'PO-31');
)SQL";

// The rows above, with the server's key sequences moved past their keys.
inline void load(const SharedConnectionFixture &fx)
{
    // The text is read as Latin-1, so the rows must stay plain ASCII.
    fx.script(QString::fromLatin1(rows));
    if (!fx.isServer())
        return;
    // Inserting explicit keys does not advance a PostgreSQL sequence, so the next generated key
    // could collide with a row above. After this, the next one is 1001. A table in which a test
    // lets the server generate keys belongs in this list.
    for (const char *t : {"POrder|POrdKey", "POrderDetail|POrdDetKey", "Receiver|ReceiverKey",
                          "ReceiverDetail|RecDetKey", "Product|ProductKey", "Vendor|VendorKey", "LogEvent|PKey"}) {
        const QStringList p = QString::fromLatin1(t).split(QLatin1Char('|'));
        // The column name is matched exactly as given, unlike the table name, so it has to be in
        // the lower case to which the server folds unquoted names.
        fx.scalar(QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', '%2'), 1000)").arg(p[0].toLower(), p[1].toLower()));
    }
}

// An order document that records its messages and answers its questions.
struct Doc
{
    Purchasing::POrderDocument d;
    // Filled together with titles, so the same index in both belongs to one message.
    QStringList messages;
    QStringList titles;
    // Read when the question is asked, so a test can change it between two questions.
    bool deleteGroupAnswer = true;
    int groupQuestions = 0;
    explicit Doc(int key = -1)
    {
        // A negative key stands for a new order. Nothing is loaded here; a test that opens a
        // stored order does that itself.
        d.pbPOrdKey = key;
        d.pbNew = key < 0;
        // The callbacks capture this object's address, so a Doc must stay where it was built: a
        // copied callback would still record into the original.
        d.message = [this](const QString &t, const QString &title) {
            messages << t;
            titles << title;
        };
        d.askDeleteGroup = [this] {
            ++groupQuestions;
            return deleteGroupAnswer;
        };
    }
    // Takes the number and vendor as the document holds them now. A test can alter the result
    // before saving to stand for text typed into the boxes.
    Purchasing::POrderSaveRequest request() const
    {
        Purchasing::POrderSaveRequest r;
        r.numberText = d.headerText(QStringLiteral("POrdNomer"));
        r.vendorText = d.vendorNumber;
        return r;
    }
    Purchasing::POrderSave::Outcome save(const Purchasing::POrderSaveRequest &r)
    {
        // Each save gets its own POrderSave, which is gone on return. A test that wants to set or
        // read its members has to create one itself.
        Purchasing::POrderSave s(d);
        return s.run(r);
    }
    Purchasing::POrderSave::Outcome save() { return save(request()); }
    QString code(int row) const { return d.lineValue(row, Purchasing::POLineCol::ProductCode).toString(); }
    double num(int row, const char *column) const { return d.lineNumber(row, QLatin1String(column)); }
};

}
