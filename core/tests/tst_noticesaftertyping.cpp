// The notices of a window's lines: shown in the window's notice strip while
// the user types, taking neither a key nor a click; shown in one box when a
// command that must follow them asks (the save); a box over the window
// changes nothing; a dialog closing over the window hands it what waits; a
// window closed drops what waited.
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
                w.notices.add(QStringLiteral("We have only  1 units of this product"), Dialogs::Information,
                              QStringLiteral("Product is absent!"));
        });
        RoadSteps::Person person;
        person.type(QStringLiteral("4.5 GAD")).click(w.notices.strip()).type(QStringLiteral("GET"));
        person.act();
        QCOMPARE(w.box->text(), QStringLiteral("4.5 GADGET"));
        QVERIFY2(shown.messages.isEmpty(), qPrintable(shown.messages.join(u'|')));
        QCOMPARE(QApplication::focusWidget(), w.box);
        QVERIFY(w.notices.waiting());
        QCOMPARE(stripText(w.notices), QStringLiteral("Product is absent!  We have only  1 units of this product"));
    }

    void oneBoxForAllThatWait_data()
    {
        QTest::addColumn<QStringList>("notices"); // "title|text", one each
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("icon");
        const QString absent = QStringLiteral("Product is absent!|We have only  0 units of this product");
        const QString lot = QStringLiteral("|You have only 2 units of the item 'TOOLKIT' without expiration date.");
        QTest::newRow("one notice, as it was given")
            << QStringList{absent} << "Product is absent!" << "We have only  0 units of this product" << int(Dialogs::Information);
        QTest::newRow("two of one title, each on its line")
            << QStringList{absent, QStringLiteral("Product is absent!|We have only  2 units of this product")}
            << "Product is absent!" << "We have only  0 units of this product\nWe have only  2 units of this product"
            << int(Dialogs::Information);
        QTest::newRow("titles that differ, each before its notice")
            << QStringList{lot, absent} << "Product is absent!"
            << "You have only 2 units of the item 'TOOLKIT' without expiration date.\n"
               "Product is absent!  We have only  0 units of this product"
            << int(Dialogs::Information);
        QTest::newRow("the same notice twice, told once")
            << QStringList{absent, lot, absent} << "Product is absent!"
            << "Product is absent!  We have only  0 units of this product\n"
               "You have only 2 units of the item 'TOOLKIT' without expiration date."
            << int(Dialogs::Information);
    }

    // A save shows what waits before it goes on, in one box, in the order
    // added; the strip empties, and nothing is shown twice.
    void oneBoxForAllThatWait()
    {
        QFETCH(QStringList, notices);
        TypingWindow w;
        Shown shown(w.box);
        for (const QString &n : notices)
            w.notices.add(n.section(u'|', 1), n.section(u'|', 0, 0).isEmpty() ? int(Dialogs::OkOnly) : int(Dialogs::Information),
                          n.section(u'|', 0, 0));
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
        w.notices.add(QStringLiteral("later"), Dialogs::OkOnly, QStringLiteral("Note"));
        QCOMPARE(stripText(w.notices), QStringLiteral("Note  later"));
        over.hide();
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        QVERIFY(shown.messages.isEmpty());
        w.notices.showWaiting();
        QCOMPARE(shown.messages, QStringList{QStringLiteral("Note:later:")});
    }

    // A dialog over the window closes while its notice waits, and the notice
    // concerns the window: it moves to the window's strip and waits there for
    // the box before the save; the dialog's closing drops nothing.
    void handedOverToTheWindowBelow()
    {
        TypingWindow w;
        Shown shown(w.box);
        QDialog over(&w.window);
        NoticesAfterTyping overNotices(&over);
        (new QVBoxLayout(&over))->addWidget(overNotices.strip());
        over.show();
        RoadSteps::activate(&over);
        overNotices.add(QStringLiteral("We have only  2 units of this product"), Dialogs::Information,
                        QStringLiteral("Product is absent!"));
        QVERIFY(overNotices.strip()->isVisible());
        overNotices.handOverTo(w.notices);
        over.hide();
        QVERIFY(!overNotices.waiting());
        QVERIFY(!overNotices.strip()->isVisibleTo(&over));
        QVERIFY(w.notices.waiting());
        QCOMPARE(stripText(w.notices), QStringLiteral("Product is absent!  We have only  2 units of this product"));
        RoadSteps::activate(&w.window);
        RoadSteps::Person person;
        person.type(QStringLiteral("4002"));
        person.act();
        QVERIFY(shown.messages.isEmpty());
        w.notices.showWaiting();
        QCOMPARE(shown.messages, QStringList{QStringLiteral("Product is absent!:We have only  2 units of this product:4002")});
    }

    // The window closed: what waited spoke of lines nobody keeps.
    void aClosedWindowDropsThem()
    {
        TypingWindow w;
        Shown shown(w.box);
        w.notices.add(QStringLiteral("dropped"), Dialogs::OkOnly, QStringLiteral("Note"));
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
