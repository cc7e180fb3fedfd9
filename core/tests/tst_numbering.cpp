/*
 * Checks how the next document number or item code is derived from the ones already there. The
 * first tests feed plain values to the string functions and need no rows. The later ones fill a
 * database through a fixture, row by row, and then ask Module1 for the next number, so the order
 * of the inserts decides which row is the newest. Proposing a number must leave the table as it
 * was, while reserving a work order number must add its row at once.
 */
#include "core/Module1.h"
#include "core/Numbering.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"

#include <QtTest>
#include <functional>

class tst_Numbering : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs each test function once per row of this global table, so the pure string tests
    // repeat for each engine too, though they never fetch it.
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }
    void incrementNumber_data();
    void incrementNumber();
    void trailingDigitsStart_data();
    void trailingDigitsStart();
    void incrementItemCode_data();
    void incrementItemCode();
    void nextNumber_data();
    void nextNumber();
    void reserveWorkOrderNumber_data();
    void reserveWorkOrderNumber();
    void nextItemCode_data();
    void nextItemCode();
};

void tst_Numbering::incrementNumber_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("zero-padded digits") << QVariant(QStringLiteral("000123")) << "000124";
    QTest::newRow("prefix and width kept") << QVariant(QStringLiteral("INV-0099")) << "INV-0100";
    QTest::newRow("carry widens") << QVariant(QStringLiteral("99")) << "100";
    // A single trailing digit is filled up to six places, while two or more keep their width: "99"
    // above becomes "100", not "000100".
    QTest::newRow("one digit widens to 6") << QVariant(QStringLiteral("A5")) << "A000006";
    QTest::newRow("no digits") << QVariant(QStringLiteral("ABC")) << "ABC000001";
    QTest::newRow("empty") << QVariant(QString()) << "000001";
    QTest::newRow("Null") << QVariant() << "000001";
    // The run is split before its last 8 digits: "9876" stays as text and 54321098 becomes
    // 54321099.
    QTest::newRow("only last 8 digits count") << QVariant(QStringLiteral("987654321098")) << "987654321099";
    QTest::newRow("8-digit carry") << QVariant(QStringLiteral("X99999999")) << "X100000000";
    // The carry doesn't reach the digits before the last 8: "12" stays as it is and 99999999
    // becomes 100000000, which makes the result one character longer.
    QTest::newRow("carry beyond 8 digits stays in the tail") << QVariant(QStringLiteral("1299999999")) << "12100000000";
    QTest::newRow("ends in a letter") << QVariant(QStringLiteral("A12B")) << "A12B000001";
    QTest::newRow("hand-typed short number") << QVariant(QStringLiteral("2024-7")) << "2024-000008";
    QTest::newRow("whole number value") << QVariant(41) << "42";
    // U+0663 is a digit to Unicode, and QChar::isDigit() would accept it. Only 0 to 9 may count
    // here, so the text is treated as having no trailing number and gets 000001 appended.
    QTest::newRow("non-ASCII digit is no digit") << QVariant(QStringLiteral("A\u0663")) << "A\u0663000001";
}

void tst_Numbering::incrementNumber()
{
    QFETCH(QVariant, value);
    QFETCH(QString, expected);
    QCOMPARE(Module1::IncrementNumber(value), expected);
}

void tst_Numbering::trailingDigitsStart_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");
    // Positions count from 1. Without trailing digits the result is one past the end, so an empty
    // text gives 1, the same as a text made up of digits alone.
    QTest::newRow("empty") << "" << 1;
    QTest::newRow("all digits") << "0042" << 1;
    QTest::newRow("ends in a letter") << "A12B" << 5;
    QTest::newRow("trailing run") << "INV-0099" << 5;
    QTest::newRow("one digit") << "A5" << 2;
}

void tst_Numbering::trailingDigitsStart()
{
    QFETCH(QString, text);
    QFETCH(int, expected);
    QCOMPARE(Module1::TrailingDigitsStart(text), expected);
}

void tst_Numbering::incrementItemCode_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("expected");
    QTest::newRow("width kept") << "ITEM-007" << "ITEM-008";
    QTest::newRow("no digits: blank and 4 digits") << "BOLT" << "BOLT 0001";
    QTest::newRow("one digit widens to 4") << "A9" << "A0010";
    QTest::newRow("carry widens") << "P-99" << "P-100";
    // This run is too long for a signed 64-bit integer, so the sum can't go through one.
    // IncrementNumber differs, as it counts only the last 8 digits.
    QTest::newRow("long runs have no limit") << "X99999999999999999999" << "X100000000000000000000";
    QTest::newRow("empty") << "" << " 0001";
}

void tst_Numbering::incrementItemCode()
{
    QFETCH(QString, code);
    QFETCH(QString, expected);
    QCOMPARE(Module1::IncrementItemCode(code), expected);
}

namespace {

// Ties a kind of document to the table and column its numbers are stored in and to the function
// that proposes the next one.
struct Kind
{
    QString table;
    QString column;
    std::function<QString()> next;
};

Kind kindNamed(const QString &name)
{
    // Four kinds share Invoice.InvNomer and differ only by TxnType: 0 invoice, 1 sales receipt, 2
    // work order, 3 transfer. A number held by one of them is therefore taken for the others as
    // well.
    static const QHash<QString, Kind> kinds{
        {"invoice", {"Invoice", "InvNomer", Module1::NextInvoiceNumber}},
        {"sales order", {"SOrder", "InvNomer", Module1::NextSOrderNumber}},
        {"estimate", {"Estimate", "InvNomer", Module1::NextEstimateNumber}},
        {"rma", {"CustomerRMA", "InvNomer", Module1::NextCustomerRMANumber}},
        {"purchase order", {"POrder", "POrdNomer", Module1::NextPOrderNumber}},
        {"receipt", {"Receiver", "ReceiverNomer", Module1::NextReceiverNumber}},
        {"payment", {"Payment", "PaymentNomer", Module1::NextPaymentNumber}},
        {"vendor payment", {"PaymentVen", "PaymentNomer", Module1::NextPaymentVenNumber}},
        {"sales receipt", {"Invoice", "InvNomer", Module1::NextSaleReceiptNumber}},
        {"work order", {"Invoice", "InvNomer", Module1::NextWorkOrderNumber}},
        {"transfer", {"Invoice", "InvNomer", Module1::NextTransferNumber}},
    };
    // An unknown name yields a Kind with empty strings and an empty function, and calling that
    // throws std::bad_function_call. A new kind used in the cases needs an entry above.
    return kinds.value(name);
}

}

void tst_Numbering::nextNumber_data()
{
    QTest::addColumn<QString>("kind");
    // Rows in the order they are saved (the last is the newest); "t:" sets the
    // TxnType of an Invoice row.
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("expected");

    struct Case { const char *name; const char *kind; QStringList rows; const char *expected; };
    // Two rules meet in these cases: the newest row of the kind gives the starting number, and
    // candidates already in the table are passed over. With "3:000011" and "0:000010" the newest
    // invoice is 000010, the candidate 000011 belongs to a transfer, and 000012 results. Sales
    // order numbers keep their last 15 characters, payment numbers their last 10.
    const QList<Case> cases{
        {"empty invoices", "invoice", {}, "000001"},
        {"after INV-0099", "invoice", {"INV-0099"}, "INV-0100"},
        {"skips a number that exists", "invoice", {"INV-0100", "INV-0099"}, "INV-0101"},
        {"existence ignores case", "invoice", {"inv-0100", "INV-0099"}, "INV-0101"},
        {"ends in a letter", "invoice", {"A12B"}, "A12B000001"},
        {"hand-typed", "invoice", {"2024-7"}, "2024-000008"},
        {"apostrophe in a number", "invoice", {"O'N-0002", "O'N-0001"}, "O'N-0003"},
        {"invoices ignore other kinds", "invoice", {"0:000010", "1:000050sr"}, "000011"},
        {"invoice number beside a transfer's", "invoice", {"3:000011", "0:000010"}, "000012"},
        {"sales order of 16 characters", "sales order", {"ABCDEFGHIJ000001"}, "BCDEFGHIJ000002"},
        {"sales order cut on every candidate", "sales order", {"BCDEFGHIJ000002", "ABCDEFGHIJ000001"},
         "BCDEFGHIJ000003"},
        {"estimate", "estimate", {"E-41"}, "E-42"},
        {"rma", "rma", {}, "000001"},
        {"purchase order", "purchase order", {"PO000009"}, "PO000010"},
        {"receipt", "receipt", {"R-7"}, "R-000008"},
        {"payment keeps last 10 of the first candidate", "payment", {"PAY-2024-000009"}, "024-000010"},
        {"payment does not cut later candidates", "payment", {"024-000010", "PAY-2024-000009"}, "024-000011"},
        {"vendor payment", "vendor payment", {"000099"}, "000100"},
        {"empty transfers", "transfer", {"0:000005"}, "000001tr"},
        {"after 000041tr", "transfer", {"3:000041tr"}, "000042tr"},
        {"transfer without its suffix", "transfer", {"3:T9"}, "T000010tr"},
        {"suffix is case-sensitive", "transfer", {"3:000041TR"}, "000041TR000001tr"},
        {"sales receipt skips an invoice's number", "sales receipt", {"0:000005sr", "1:000004sr"}, "000006sr"},
        {"work order", "work order", {"2:000001wo"}, "000002wo"},
    };
    for (const Case &c : cases)
        QTest::newRow(c.name) << QString::fromLatin1(c.kind) << c.rows << QString::fromLatin1(c.expected);
}

void tst_Numbering::nextNumber()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, kind);
    QFETCH(QStringList, rows);
    QFETCH(QString, expected);
    const Kind k = kindNamed(kind);
    SharedConnectionFixture fx(engine);
    for (const QString &row : rows) {
        if (k.table == QLatin1String("Invoice")) {
            // "3:000041tr" is stored as 000041tr with type 3, and "INV-0099" whole with type 0.
            // The size test keeps at(1) within the text for rows of one character.
            const bool typed = row.size() > 1 && row.at(1) == u':';
            const int txnType = typed ? row.left(1).toInt() : 0;
            fx.exec(QStringLiteral("insert into Invoice (InvNomer, TxnType) values (?, ?)"),
                    {typed ? row.mid(2) : row, txnType});
        } else {
            // Table and column names can't be bound as parameters, so they are put into the text
            // from the fixed list above. The number itself is bound.
            fx.exec(QStringLiteral("insert into %1 (%2) values (?)").arg(k.table, k.column), {row});
        }
    }
    const qint64 before = fx.count(k.table);
    QCOMPARE(k.next(), expected);
    QCOMPARE(fx.count(k.table), before); // a proposal reserves nothing
}

void tst_Numbering::reserveWorkOrderNumber_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<int>("expectedSequence");
    const QString month = Module1::WorkOrderMonthPrefix(QDate::currentDate());
    const QString lastMonth = Module1::WorkOrderMonthPrefix(QDate::currentDate().addMonths(-1));
    // The sequence restarts with each month, so last month's 00031 has no effect and the first
    // number is 00001.
    QTest::newRow("first of the month") << QStringList{lastMonth + "/00031"} << 1;
    QTest::newRow("after the newest") << QStringList{month + "/00007"} << 8;
    // The newest row is 00003, as it is inserted last. Its successor 00004 exists, so 00005 is
    // next.
    QTest::newRow("skips a taken number") << QStringList{month + "/00004", month + "/00003"} << 5;
}

void tst_Numbering::reserveWorkOrderNumber()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QStringList, existing);
    QFETCH(int, expectedSequence);
    SharedConnectionFixture fx(engine);
    for (const QString &n : existing)
        fx.exec(QStringLiteral("insert into Invoice (InvNomer, TxnType) values (?, 2)"), {n});

    const QDate today = QDate::currentDate();
    const QString prefix = Module1::WorkOrderMonthPrefix(today);
    QVERIFY(prefix.startsWith(QStringLiteral("wo") + today.toString(QStringLiteral("yy"))));
    QVERIFY(prefix.endsWith(today.toString(QStringLiteral("MM"))));
    // "wo", two digits of the year and two of the month make six characters, which leaves one
    // between year and month.
    QCOMPARE(prefix.size(), 7);

    const QString number = Module1::ReserveWorkOrderNumber();
    QCOMPARE(number, prefix + QStringLiteral("/%1").arg(expectedSequence, 5, 10, QLatin1Char('0')));
    QCOMPARE(fx.scalar(QStringLiteral("select count(*) from Invoice where InvNomer=?"), {number}).toInt(), 1);
    // The row is there at once, so the next call takes the following number.
    QCOMPARE(Module1::ReserveWorkOrderNumber(),
             prefix + QStringLiteral("/%1").arg(expectedSequence + 1, 5, 10, QLatin1Char('0')));
}

void tst_Numbering::nextItemCode_data()
{
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QString>("expected");
    struct Case { const char *name; QStringList codes; const char *expected; };
    const QList<Case> cases{
        {"no items", {}, ""},
        {"newest without digits", {"ITEM-1", "BOLT"}, ""},
        {"width kept", {"ITEM-007"}, "ITEM-008"},
        {"one digit widens to 4", {"A9"}, "A0010"},
        {"newest counts, not the highest", {"Z-900", "Z-100"}, "Z-101"},
        {"over 9 digits: first 9 characters plus 1", {"1234567890"}, "123456790"},
        {"over 9 digits, head not a number", {"X1234567890"}, "1"},
    };
    for (const Case &c : cases)
        QTest::newRow(c.name) << c.codes << QString::fromLatin1(c.expected);
}

void tst_Numbering::nextItemCode()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QStringList, codes);
    QFETCH(QString, expected);
    SharedConnectionFixture fx(engine);
    for (const QString &c : codes)
        fx.exec(QStringLiteral("insert into Product (ProductName, FullName) values (?, ?)"), {c, c});
    QCOMPARE(Module1::NextItemCode(), expected);
}

TRO_TEST_GUILESS_MAIN(tst_Numbering)
#include "tst_numbering.moc"
