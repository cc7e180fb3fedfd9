// The notices of a window's lines: shown in the window's notice strip while
// the user types, taking neither a key nor a click; shown in one box when a
// command that must follow them asks (the save), each line's item named; one
// per line and check, withdrawn with its line; a box over the window changes
// nothing; a dialog closing over the window hands it what waits; a window
// closed drops what waited.
#include "core/ui/NoticesAfterTyping.h"
#include "platform/Dialogs.h"
#include "testsupport/RoadSteps.h"
#include "testsupport/TestMain.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// A window with one box to type into and its notice strip below, shown and
// active, its box focused.
struct TypingWindow
{
    QDialog window;
    QLineEdit *box = new QLineEdit(&window);
    NoticesAfterTyping notices{&window};
    TypingWindow()
    {
        window.setObjectName(QStringLiteral("typing"));
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(box);
        layout->addWidget(notices.strip());
        window.resize(400, 80);
        window.show();
        RoadSteps::activate(&window);
        RoadSteps::click(box);
    }
};

// Records each box with what the typing box held when it showed:
// "title:text:typed".
struct Shown
{
    QStringList messages;
    QList<Dialogs::Request> requests;
    explicit Shown(const QLineEdit *box)
    {
        Dialogs::setResponder([this, box](const Dialogs::Request &r) {
            messages << r.title + QLatin1Char(':') + r.text + QLatin1Char(':') + box->text();
            requests << r;
            return Dialogs::Answer{};
        });
    }
    ~Shown() { Dialogs::setResponder({}); }
};

QString stripText(const NoticesAfterTyping &n)
{
    return n.strip()->isVisible() ? n.strip()->toolTip() : QString();
}

using Check = LineNotices::Check;

// A stock notice of the line at `row`, whose item is `item`, with `left`
// units left.
void tellShort(NoticesAfterTyping &n, int row, const QString &item, int left)
{
    n.tell(row, Check::Stock, item, QStringLiteral("We have only  %1 units of this product").arg(left), Dialogs::Information,
           QStringLiteral("Product is absent!"));
}

}

class TestNoticesAfterTyping : public QObject
{
    Q_OBJECT
private slots:
    // A check raised by a key while the user types on, at a person's pace:
    // every key reaches the box it was typed into, a click on the strip
    // takes nothing from it, and no box opens; the strip shows the notice,
    // its title before its words.
    void aNoticeTakesNoKeyNorClick()
    {
        TypingWindow w;
        Shown shown(w.box);
        QObject::connect(w.box, &QLineEdit::textChanged, &w.window, [&w](const QString &typed) {
            if (typed == QLatin1String("4"))
                tellShort(w.notices, 0, QStringLiteral("GADGET"), 1);
        });
        RoadSteps::Person person;
        person.type(QStringLiteral("4.5 GAD")).click(w.notices.strip()).type(QStringLiteral("GET"));
        person.act();
        QCOMPARE(w.box->text(), QStringLiteral("4.5 GADGET"));
        QVERIFY2(shown.messages.isEmpty(), qPrintable(shown.messages.join(u'|')));
        QCOMPARE(QApplication::focusWidget(), w.box);
        QVERIFY(w.notices.waiting());
        QCOMPARE(stripText(w.notices), QStringLiteral("Product is absent!  GADGET: We have only  1 units of this product"));
    }

    void oneBoxForAllThatWait_data()
    {
        QTest::addColumn<QStringList>("notices"); // "row|item|title|text", one each; no title: a lot notice
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("icon");
        const QString absent = QStringLiteral("0|TOOLKIT|Product is absent!|We have only  0 units of this product");
        // A lot's words name the item: none is given.
        const QString lot = QStringLiteral("0|||You have only 2 units of the item 'TOOLKIT' without expiration date.");
        QTest::newRow("one notice, its line's item before its words")
            << QStringList{absent} << "Product is absent!" << "TOOLKIT: We have only  0 units of this product"
            << int(Dialogs::Information);
        QTest::newRow("two short lines of one title, each named on its line")
            << QStringList{absent, QStringLiteral("1|GADGET|Product is absent!|We have only  0 units of this product")}
            << "Product is absent!"
            << "TOOLKIT: We have only  0 units of this product\nGADGET: We have only  0 units of this product"
            << int(Dialogs::Information);
        QTest::newRow("in the order of the lines")
            << QStringList{QStringLiteral("3|GADGET|Product is absent!|We have only  2 units of this product"), absent}
            << "Product is absent!"
            << "TOOLKIT: We have only  0 units of this product\nGADGET: We have only  2 units of this product"
            << int(Dialogs::Information);
        QTest::newRow("titles that differ, each before its notice")
            << QStringList{lot, QStringLiteral("1|GADGET|Product is absent!|We have only  0 units of this product")}
            << "Product is absent!"
            << "You have only 2 units of the item 'TOOLKIT' without expiration date.\n"
               "Product is absent!  GADGET: We have only  0 units of this product"
            << int(Dialogs::Information);
        QTest::newRow("a line's check told again, told once as it said last")
            << QStringList{absent, lot, QStringLiteral("0|TOOLKIT|Product is absent!|We have only  1 units of this product")}
            << "Product is absent!"
            << "You have only 2 units of the item 'TOOLKIT' without expiration date.\n"
               "Product is absent!  TOOLKIT: We have only  1 units of this product"
            << int(Dialogs::Information);
        QTest::newRow("two lines of one item short alike, told once")
            << QStringList{absent, QStringLiteral("2|TOOLKIT|Product is absent!|We have only  0 units of this product")}
            << "Product is absent!" << "TOOLKIT: We have only  0 units of this product" << int(Dialogs::Information);
    }

    // A save shows what waits before it goes on, in one box, each line's
    // item named; the strip empties, and nothing is shown twice.
    void oneBoxForAllThatWait()
    {
        QFETCH(QStringList, notices);
        TypingWindow w;
        Shown shown(w.box);
        for (const QString &n : notices) {
            const QStringList f = n.split(u'|');
            const bool lot = f[2].isEmpty();
            w.notices.tell(f[0].toInt(), lot ? Check::Lot : Check::Stock, f[1], f[3],
                           lot ? int(Dialogs::OkOnly) : int(Dialogs::Information), f[2]);
        }
        QVERIFY(shown.requests.isEmpty());
        w.notices.showWaiting();
        QCOMPARE(shown.requests.size(), 1);
        QTEST(shown.requests.first().title, "title");
        QTEST(shown.requests.first().text, "text");
        QTEST(shown.requests.first().icon, "icon");
        QCOMPARE(shown.requests.first().buttons, int(Dialogs::OkOnly));
        QVERIFY(!w.notices.waiting());
        QVERIFY(!w.notices.strip()->isVisible());
        w.notices.showWaiting();
        QApplication::processEvents();
        QCOMPARE(shown.requests.size(), 1);
    }

    void aNoticeGoesWithItsLine_data()
    {
        // What befalls the lines, in turn: "short <row> <item> <left>" (a
        // stock notice told), "lot <row>" (a lot notice of TOOLKIT told),
        // "fine <row>" (the stock check found the line fine), "lot fine
        // <row>", "inserted <row> <count>", "removed <row> <count>", "read"
        // (the lines read again).
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QString>("strip"); // what the strip holds then
        QTest::addColumn<QString>("box");   // the box before the save ("" none)
        const QString gadgets = QStringLiteral("GADGET: We have only  0 units of this product");
        QTest::newRow("a line found fine, another still short")
            << QStringList{"short 0 TOOLKIT 0", "short 1 GADGET 0", "fine 1"}
            << "Product is absent!  TOOLKIT: We have only  0 units of this product"
            << "TOOLKIT: We have only  0 units of this product";
        QTest::newRow("the only line found fine")
            << QStringList{"short 0 TOOLKIT 0", "fine 0"} << "" << "";
        QTest::newRow("another check of the line found fine")
            << QStringList{"short 0 GADGET 0", "lot fine 0"} << "Product is absent!  " + gadgets << gadgets;
        QTest::newRow("its lot found fine, the stock still short")
            << QStringList{"lot 0", "short 0 GADGET 0", "lot fine 0"} << "Product is absent!  " + gadgets << gadgets;
        QTest::newRow("the line deleted")
            << QStringList{"short 0 TOOLKIT 0", "short 2 GADGET 0", "removed 2 1"}
            << "Product is absent!  TOOLKIT: We have only  0 units of this product"
            << "TOOLKIT: We have only  0 units of this product";
        QTest::newRow("a line above deleted: the notice moves up with its line")
            << QStringList{"short 0 TOOLKIT 0", "short 2 GADGET 3", "removed 0 1", "short 1 GADGET 0"}
            << "Product is absent!  " + gadgets << gadgets;
        QTest::newRow("lines inserted above: the notice moves down with its line")
            << QStringList{"short 0 GADGET 0", "inserted 0 2", "fine 0", "fine 1"} << "Product is absent!  " + gadgets
            << gadgets;
        QTest::newRow("lines inserted above, the line found fine where it went")
            << QStringList{"short 0 GADGET 0", "inserted 0 2", "fine 2"} << "" << "";
        QTest::newRow("the lines read again") << QStringList{"short 0 TOOLKIT 0", "lot 1", "read"} << "" << "";
    }

    // A notice belongs to its line: a check that finds the line fine
    // withdraws it, a deleted line takes its notices along, the notices of
    // lines below an inserted or deleted one move with them, and lines read
    // again leave none. The strip and the box show what is left.
    void aNoticeGoesWithItsLine()
    {
        QFETCH(QStringList, events);
        TypingWindow w;
        Shown shown(w.box);
        for (const QString &e : events) {
            const QStringList f = e.split(u' ');
            if (f[0] == QLatin1String("short"))
                tellShort(w.notices, f[1].toInt(), f[2], f[3].toInt());
            else if (f[0] == QLatin1String("lot") && f.size() == 2)
                w.notices.tell(f[1].toInt(), Check::Lot, QString(),
                               QStringLiteral("You have only 2 units of the item 'GADGET' without expiration date."),
                               Dialogs::OkOnly, QString());
            else if (f[0] == QLatin1String("lot"))
                w.notices.withdraw(f[2].toInt(), Check::Lot);
            else if (f[0] == QLatin1String("fine"))
                w.notices.withdraw(f[1].toInt(), Check::Stock);
            else if (f[0] == QLatin1String("inserted"))
                w.notices.linesInserted(f[1].toInt(), f[2].toInt());
            else if (f[0] == QLatin1String("removed"))
                w.notices.linesRemoved(f[1].toInt(), f[2].toInt());
            else if (f[0] == QLatin1String("read"))
                w.notices.withdrawAll();
            else
                QFAIL(qPrintable(QStringLiteral("no such event: ") + e));
        }
        QTEST(stripText(w.notices), "strip");
        QFETCH(QString, box);
        QCOMPARE(w.notices.waiting(), !box.isEmpty());
        w.notices.showWaiting();
        QCOMPARE(shown.requests.size(), box.isEmpty() ? 0 : 1);
        if (!box.isEmpty())
            QCOMPARE(shown.requests.first().text, box);
    }

    // A box the user has open over the window neither holds a notice back
    // from the strip nor brings a box of its own when it closes.
    void aBoxOverTheWindowChangesNothing()
    {
        TypingWindow w;
        Shown shown(w.box);
        QDialog over(&w.window);
        over.setModal(true);
        over.show();
        RoadSteps::activate(&over);
        w.notices.tell(0, Check::Lot, QStringLiteral("GADGET"), QStringLiteral("later"), Dialogs::OkOnly, QStringLiteral("Note"));
        QCOMPARE(stripText(w.notices), QStringLiteral("Note  GADGET: later"));
        over.hide();
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        QVERIFY(shown.messages.isEmpty());
        w.notices.showWaiting();
        QCOMPARE(shown.messages, QStringList{QStringLiteral("Note:GADGET: later:")});
    }

    // A dialog over the window closes while its notice waits, and the notice
    // concerns the window: it moves to the window's strip and waits there for
    // the box before the save, in place of what the window held of the same
    // line; the dialog's closing drops nothing.
    void handedOverToTheWindowBelow()
    {
        TypingWindow w;
        Shown shown(w.box);
        tellShort(w.notices, 0, QStringLiteral("Bolt"), 3);
        QDialog over(&w.window);
        NoticesAfterTyping overNotices(&over);
        (new QVBoxLayout(&over))->addWidget(overNotices.strip());
        over.show();
        RoadSteps::activate(&over);
        tellShort(overNotices, 0, QStringLiteral("Bolt"), 2);
        QVERIFY(overNotices.strip()->isVisible());
        overNotices.handOverTo(w.notices);
        over.hide();
        QVERIFY(!overNotices.waiting());
        QVERIFY(!overNotices.strip()->isVisibleTo(&over));
        QVERIFY(w.notices.waiting());
        QCOMPARE(stripText(w.notices), QStringLiteral("Product is absent!  Bolt: We have only  2 units of this product"));
        RoadSteps::activate(&w.window);
        RoadSteps::Person person;
        person.type(QStringLiteral("4002"));
        person.act();
        QVERIFY(shown.messages.isEmpty());
        w.notices.showWaiting();
        QCOMPARE(shown.messages, QStringList{QStringLiteral("Product is absent!:Bolt: We have only  2 units of this product:4002")});
    }

    // The window closed: what waited spoke of lines nobody keeps.
    void aClosedWindowDropsThem()
    {
        TypingWindow w;
        Shown shown(w.box);
        tellShort(w.notices, 0, QStringLiteral("Bolt"), 0);
        w.window.hide();
        QVERIFY(!w.notices.waiting());
        QVERIFY(!w.notices.strip()->isVisibleTo(&w.window));
        w.notices.showWaiting();
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        QVERIFY(shown.messages.isEmpty());
    }
};

TRO_TEST_MAIN(TestNoticesAfterTyping)
#include "tst_noticesaftertyping.moc"
