#pragma once
// Rows and helpers shared by the point-of-sale tests.

#include "core/Module1.h"
#include "core/Session.h"
#include "platform/Sound.h"
#include "pos/PosReceipt.h"
#include "testsupport/SharedConnectionFixture.h"

#include <QStringList>

namespace PosTests {

inline QStringList posViews()
{
    return viewsWithTheirSources({QStringLiteral("Stock"), QStringLiteral("CustomerBalance")});
}

// Locations 1 and 2; items in two departments (one with an apostrophe);
// item 1 holds 2 at location 1 and 10 at location 2; item 3 is a service;
// customer 13.
inline const char *const posRows = R"SQL(
INSERT INTO Warehouse (PKey, WarehouseName, FullName) VALUES (1,'Shop','Shop'),(2,'Store','Store');
INSERT INTO Customer (CustomerKey, CustomNomer, FullName, CompanyName) VALUES (13,'C-13','Ann Baker','Baker Joinery');
INSERT INTO Product (ProductKey, ProductCode, ProductName, FullName, InvDescription, ProdType, TaxInv, SalesPrice, KeyCode)
  VALUES (1,'4001','Bolt','Bolt','Bolt M8',2,1,1.10,'Hardware'),
         (2,'4002','Nut','Nut','Nut M8',2,0,2.50,'Hardware'),
         (3,'9001','Repair','Repair','Repair hour',1,1,10,'Service'),
         (4,'4010','Washer','Washer','Washer 8 mm',2,1,10,'Hardware'),
         (5,'5001','Glue','Glue','Wood glue',2,1,4.75,'Joiner''s'),
         (6,'5002','Clamp','Clamp','Bar clamp',3,0,12.40,'Joiner''s');
INSERT INTO Receiver (ReceiverKey, ReceiverNomer, TxnType, Date, Status, Warehouse) VALUES (10,'R-1',0,'2024-03-01 00:00:00',0,1);
INSERT INTO ReceiverDetail (RecDetKey, ReceiverNomer, ProductKey, ToDayReceiv, Warehouse, Status)
  VALUES (20,'R-1',1,2,1,0),(21,'R-1',1,10,2,0),(22,'R-1',2,100,1,0),(23,'R-1',4,100,1,0),(24,'R-1',5,100,1,0);
)SQL";

inline void loadPosRows(const SharedConnectionFixture &fx)
{
    fx.script(QString::fromLatin1(posRows));
    if (!fx.isServer())
        return;
    for (const char *t : {"Receiver|ReceiverKey", "ReceiverDetail|RecDetKey", "Product|ProductKey", "Customer|CustomerKey"}) {
        const QStringList p = QString::fromLatin1(t).split(QLatin1Char('|'));
        fx.scalar(QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', '%2'), 1000)").arg(p[0].toLower(), p[1].toLower()));
    }
}

// Records the sounds instead of playing them.
struct SoundRecorder
{
    QStringList played;
    SoundRecorder()
    {
        Sound::setPlayer([this](const QString &file) { played << (file.isEmpty() ? QStringLiteral("beep") : file.section(QLatin1Char('/'), -1)); });
    }
    ~SoundRecorder() { Sound::setPlayer({}); }
};

// A receipt on the fixture's items with the settings of a missing file.
inline void openReceipt(Pos::PosReceipt &r, const Pos::PosSettings &s = {})
{
    r.applySettings(s);
    r.loadItems();
}

}
