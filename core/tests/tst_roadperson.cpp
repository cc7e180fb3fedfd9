// A person at the keyboard who looks at the screen (RoadSteps::Person): a
// key meant for a box the program opens goes once the box is up, however
// long the program takes to open it, on a machine as busy as it may be; and
// steps that cannot all be done (a box nobody answers, a window that never
// opens) end the test at the person's limit with a failure, every window
// they opened closed, instead of leaving it waiting for a user.
#include "testsupport/RoadSteps.h"
#include "testsupport/TestMain.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// A window with a box to type into and a button "&Open" that opens a box
// (after `delay` ms, or at once within the click); the box's answer is kept.
struct BoxWindow
{
    QDialog window;
    QLineEdit *typed = new QLineEdit(&window);
    QPushButton *open = new QPushButton(QStringLiteral("&Open"), &window);
    int delay = 0;
    int answer = -1;
    bool boxClosed = false;

    BoxWindow()
    {
        window.setObjectName(QStringLiteral("boxes"));
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(typed);
        layout->addWidget(open);
        open->setAutoDefault(false);
        QObject::connect(open, &QPushButton::clicked, &window, [this] {
            if (delay == 0)
                showBox();
            else
                QTimer::singleShot(delay, &window, [this] { showBox(); });
        });
        window.resize(300, 100);
        window.show();
        RoadSteps::activate(&window);
        RoadSteps::click(typed);
    }

    void showBox()
    {
        QMessageBox box(QMessageBox::Information, QStringLiteral("Product is absent!"),
                        QStringLiteral("We have only  0 units of this product"), QMessageBox::Ok | QMessageBox::Cancel,
                        &window);
        box.setDefaultButton(QMessageBox::Ok);
        answer = box.exec();
        boxClosed = true;
    }
};

}

class TestRoadPerson : public QObject
{
    Q_OBJECT
private slots:
    void aKeyForABoxWaitsUntilItShows_data()
    {
        QTest::addColumn<bool>("mnemonic"); // the button pressed by Alt+O, else clicked
        QTest::addColumn<int>("delay");     // ms before the program opens the box
        QTest::newRow("opened within the click") << false << 0;
        QTest::newRow("opened after the button's flash (Alt+O)") << true << 0;
        QTest::newRow("opened later than any pause of a person") << false << 700;
        QTest::newRow("Alt+O, opened later than any pause") << true << 700;
    }

    // The person presses the button, looks for the box, answers it by
    // Enter, clicks into the window's box and types on: the box gets the
    // Enter, the window the keys after it, whenever the box opened.
    void aKeyForABoxWaitsUntilItShows()
    {
        QFETCH(bool, mnemonic);
        QFETCH(int, delay);
        BoxWindow w;
        w.delay = delay;
        RoadSteps::Person person;
        if (mnemonic)
            person.key(Qt::Key_O, Qt::AltModifier);
        else
            person.click(w.open);
        person.looksFor<QMessageBox>().key(Qt::Key_Return).click(w.typed).type(QStringLiteral("4002"));
        person.act();
        QVERIFY(w.boxClosed);
        QCOMPARE(w.answer, int(QMessageBox::Ok));
        QCOMPARE(w.typed->text(), QStringLiteral("4002"));
    }

    void stepsLeftUndoneEndAtTheLimit_data()
    {
        QTest::addColumn<bool>("boxOpens"); // the box opens and nobody answers it; else it never opens
        QTest::newRow("a box nobody answers") << true;
        QTest::newRow("a box looked for that never opens") << false;
    }

    // Steps that cannot all be done fail the test at the person's limit and
    // close what they opened, so that the test ends: no box is left open.
    void stepsLeftUndoneEndAtTheLimit()
    {
        QFETCH(bool, boxOpens);
        BoxWindow w;
        RoadSteps::Person person;
        if (boxOpens)
            person.click(w.open).type(QStringLiteral("x"));
        else
            person.looksFor<QMessageBox>().key(Qt::Key_Return);
        QElapsedTimer clock;
        clock.start();
        QEXPECT_FAIL("", "the steps are not all done within the limit", Continue);
        person.act(1500);
        QVERIFY2(clock.elapsed() < 1500 + 3000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(w.boxClosed, boxOpens);
        QVERIFY(!QApplication::activeModalWidget() || QApplication::activeModalWidget() == &w.window);
        QVERIFY(w.window.isVisible());
    }
};

TRO_TEST_MAIN(TestRoadPerson)
#include "tst_roadperson.moc"
