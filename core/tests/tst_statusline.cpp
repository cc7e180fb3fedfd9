/*
 * Checks the status line widget from outside, through its setters and through child widgets found
 * by object name, so renaming a child breaks these tests. One test covers text, bold type and
 * colour of the label; the other compares the geometry of the panels with the same arithmetic done
 * in twips, for sizes around the point where the date panel disappears.
 */
#include "core/ui/StatusLine.h"
#include "core/Twips.h"

#include <QFrame>
#include <QLabel>
#include <QtTest>

class TestStatusLine : public QObject
{
    Q_OBJECT

private slots:
    void textAndStyle()
    {
        StatusLine line;
        line.setStext(QStringLiteral("Connecting to database. Wait"));
        QCOMPARE(line.Stext(), QStringLiteral("Connecting to database. Wait"));
        // The text has to be reachable as a Qt property too, not only through the getter.
        QCOMPARE(line.property("Stext").toString(), QStringLiteral("Connecting to database. Wait"));
        auto *label = line.findChild<QLabel *>(QStringLiteral("Label1"));
        QVERIFY(label);
        QCOMPARE(label->text(), line.Stext());
        line.setFtext(true);
        QVERIFY(label->font().bold());
        line.setFtext(false);
        QVERIFY(!label->font().bold());
        line.setStextColor(0x000000FF); // red in the low byte
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        // Blue is in the third byte, the reverse of Qt's own 0xRRGGBB order, so passing the number
        // straight to QColor would swap red and blue.
        line.setStextColor(0x00FF0000);
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    }

    void layout_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("datePanelShown");
        // 0.25 W against H + 60 twips.
        QTest::newRow("wide") << QSize(600, 21) << true;
        // At 15 twips to the pixel, 100 pixels are 1500 twips, a quarter of which is 375; 20
        // pixels are 300, plus 60 makes 360. The 15 twips left over give a panel one pixel wide.
        QTest::newRow("quarter just above") << QSize(100, 20) << true;   // 375 > 360
        // With nothing left over the width is 0, so an equal quarter counts as not shown.
        QTest::newRow("quarter equal") << QSize(96, 20) << false;        // 360 = 360
        QTest::newRow("narrow") << QSize(60, 25) << false;
        // The height is 45 twips, less than the 60 taken off for the first panel, whose height is
        // therefore held at 0 and not negative.
        QTest::newRow("flat") << QSize(300, 3) << true;
    }

    void layout()
    {
        QFETCH(QSize, size);
        QFETCH(bool, datePanelShown);
        StatusLine line;
        line.resize(size);
        line.show();
        // Qt holds back the resize event of a hidden widget until it is shown, so the geometry is
        // read only after the window is up.
        QVERIFY(QTest::qWaitForWindowExposed(&line));
        const double w = Twips::fromPixels(size.width());
        const double h = Twips::fromPixels(size.height());

        auto *shape = line.findChild<QFrame *>(QStringLiteral("Shape1"));
        auto *p1 = line.findChild<QFrame *>(QStringLiteral("Picture1"));
        auto *p2 = line.findChild<QFrame *>(QStringLiteral("Picture2"));
        auto *date = line.findChild<QLabel *>(QStringLiteral("Label2"));
        QVERIFY(shape && p1 && p2 && date);
        QCOMPARE(shape->geometry(), QRect(QPoint(0, 0), size));
        QCOMPARE(p1->x(), Twips::toPixels(30));
        QCOMPARE(p1->width(), Twips::toPixels(0.75 * w));
        QCOMPARE(p1->height(), Twips::toPixels(std::max(0.0, h - 60)));
        QCOMPARE(p2->x(), Twips::toPixels(60 + 0.75 * w));
        QCOMPARE(p2->width() > 0, datePanelShown);
        // For 600 by 21 pixels this is 2250 - 60 - 315 = 1875 twips, or 125 pixels.
        QCOMPARE(p2->width(), Twips::toPixels(std::max(0.0, 0.25 * w - 60 - h)));
        QCOMPARE(date->alignment(), Qt::AlignCenter);
        QCOMPARE(date->text(), QDate::currentDate().toString(QStringLiteral("MM/dd/yy")));
        QCOMPARE(p1->palette().color(QPalette::Window), QColor(0xFF, 0xFF, 0xC0));
        QCOMPARE(shape->palette().color(QPalette::Window), QColor(0xE0, 0xE0, 0xE0));
    }
};

TRO_TEST_MAIN(TestStatusLine)
#include "tst_statusline.moc"
#include "testsupport/TestMain.h"
