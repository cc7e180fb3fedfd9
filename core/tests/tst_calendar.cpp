/*
 * Checks the date picker at two levels: tables of cases run straight against CalendarRules, then a
 * real Calendar dialog run modally. Since exec() blocks, each dialog test first queues its user
 * action on a zero-delay timer; the action then runs inside the dialog's own event loop and has to
 * close it, or the test would hang. The outcome is read afterwards from flag, true for OK, and
 * TekDate().
 */
#include "core/CalendarRules.h"
#include "core/ui/Calendar.h"
#include "testsupport/TestMain.h"

#include <QCalendarWidget>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

class TestCalendar : public QObject
{
    Q_OBJECT
private slots:
    void dateOf_data();
    void dateOf();
    void outsideClick_data();
    void outsideClick();

    void nullAndOkGivesToday();
    void cancelAfterChangingMonthKeepsWrittenDate();
    void pickClosesAsOk();
    void clickOutsideClosesAsCancel();
    void escapeCancels();
};

void TestCalendar::dateOf_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QDate>("expected");
    // Must be the same date that dateOf() passes as its fallback; the rows expecting "today"
    // compare against it, not against the clock.
    const QDate today(2026, 12, 13);
    QTest::newRow("null") << QVariant() << today;
    QTest::newRow("empty text") << QVariant(QString()) << today;
    QTest::newRow("not a date") << QVariant(QStringLiteral("soon")) << today;
    QTest::newRow("date") << QVariant(QDate(2024, 2, 29)) << QDate(2024, 2, 29);
    QTest::newRow("date time") << QVariant(QDateTime(QDate(2023, 7, 1), QTime(13, 5))) << QDate(2023, 7, 1);
    QTest::newRow("iso text") << QVariant(QStringLiteral("2025-03-04 10:00:00")) << QDate(2025, 3, 4);
    QTest::newRow("month first") << QVariant(QStringLiteral("03/04/2025")) << QDate(2025, 3, 4);
    // 30 February falls back to today; it does not roll over into March.
    QTest::newRow("impossible day") << QVariant(QStringLiteral("02/30/2025")) << today;
}

void TestCalendar::dateOf()
{
    QFETCH(QVariant, value);
    QFETCH(QDate, expected);
    QCOMPARE(CalendarRules::dateOf(value, QDate(2026, 12, 13)), expected);
}

void TestCalendar::outsideClick_data()
{
    QTest::addColumn<QPoint>("mouse");
    QTest::addColumn<bool>("down");
    QTest::addColumn<bool>("closes");
    // window at (100, 200), 180 x 220
    QTest::newRow("inside") << QPoint(150, 300) << true << false;
    // The rectangle starts at (100, 200) and that corner belongs to it, so a click there keeps the
    // window open.
    QTest::newRow("on the edge") << QPoint(100, 200) << true << false;
    QTest::newRow("left of it") << QPoint(99, 300) << true << true;
    QTest::newRow("right of it") << QPoint(281, 300) << true << true;
    QTest::newRow("above") << QPoint(150, 199) << true << true;
    QTest::newRow("below") << QPoint(150, 421) << true << true;
    // The pointer being outside is not enough: the button must be down as well.
    QTest::newRow("outside, no button") << QPoint(10, 10) << false << false;
}

void TestCalendar::outsideClick()
{
    QFETCH(QPoint, mouse);
    QFETCH(bool, down);
    QFETCH(bool, closes);
    QCOMPARE(CalendarRules::closesOnClick(QRect(100, 200, 180, 220), mouse, down), closes);
}

void TestCalendar::nullAndOkGivesToday()
{
    Calendar c;
    c.setTekDate(QVariant());
    QTimer::singleShot(0, c.cmdOk, &QPushButton::click);
    c.exec();
    QVERIFY(c.flag);
    QCOMPARE(c.TekDate(), QDate::currentDate());
}

void TestCalendar::cancelAfterChangingMonthKeepsWrittenDate()
{
    Calendar c;
    c.setTekDate(QDate(2025, 5, 17));
    QTimer::singleShot(0, &c, [&] {
        // Moves the selection without closing, so Cancel has a changed date to throw away; 17 May
        // must come back, not 2 August.
        c.MonthView1->setSelectedDate(QDate(2025, 8, 2));
        c.cmdCancel->click();
    });
    c.exec();
    QVERIFY(!c.flag);
    QCOMPARE(c.TekDate(), QDate(2025, 5, 17));
}

void TestCalendar::pickClosesAsOk()
{
    Calendar c;
    c.setTekDate(QDate(2025, 5, 17));
    QTimer::singleShot(0, &c, [&] {
        c.MonthView1->setSelectedDate(QDate(2025, 6, 9));
        // Selecting a date from code does not emit activated, which the widget sends on Enter or a
        // double click, so the signal is raised by hand.
        emit c.MonthView1->activated(QDate(2025, 6, 9));
    });
    QCOMPARE(c.exec(), int(QDialog::Accepted));
    QVERIFY(c.flag);
    QCOMPARE(c.TekDate(), QDate(2025, 6, 9));
}

void TestCalendar::clickOutsideClosesAsCancel()
{
    Calendar c;
    c.setTekDate(QDate(2025, 5, 17));
    c.move(300, 300);
    QPoint mouse;
    bool down = false;
    // Both hooks capture the local variables by reference, so a later change to mouse or down is
    // what the next Timer1_Timer() call sees.
    c.mousePosition = [&] { return mouse; };
    c.leftButtonDown = [&] { return down; };
    QTimer::singleShot(0, &c, [&] {
        mouse = c.frameGeometry().center();
        down = true;
        c.Timer1_Timer();            // a click inside keeps it open
        QVERIFY(c.isVisible());
        c.MonthView1->setSelectedDate(QDate(2025, 9, 1));
        // Five pixels up and left of the frame is outside it; down is still true from the first
        // step.
        mouse = c.frameGeometry().topLeft() - QPoint(5, 5);
        c.Timer1_Timer();
    });
    QCOMPARE(c.exec(), int(QDialog::Rejected));
    QVERIFY(!c.flag);
    QCOMPARE(c.TekDate(), QDate(2025, 5, 17));
}

void TestCalendar::escapeCancels()
{
    Calendar c;
    c.setTekDate(QDate(2024, 1, 31));
    QTimer::singleShot(0, &c, [&] { QTest::keyClick(&c, Qt::Key_Escape); });
    c.exec();
    QVERIFY(!c.flag);
    QCOMPARE(c.TekDate(), QDate(2024, 1, 31));
}

TRO_TEST_MAIN(TestCalendar)
#include "tst_calendar.moc"
