// Sizes the list windows keep: the document list's button bar (the first
// button 10 twips in, 80 twips between buttons, a hidden button keeping its
// place) and the filter dialog's Source Location box of the transfer page.
#include "core/AppContext.h"
#include "core/Twips.h"
#include "lists/FilterSettings.h"
#include "lists/ui/Filter.h"
#include "lists/ui/InvoiceList1.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

const QStringList listViews = {QStringLiteral("PaymentDetaili2"), QStringLiteral("InvPay2"), QStringLiteral("PaymentDetailO2"),
                               QStringLiteral("ShippedOrder"), QStringLiteral("OrderSale0")};

}

// Each test builds its own folder, SQLite fixture and window, and measures after the window is
// exposed, because the layout is settled only once it is shown.
class tst_ListWindowSizes : public QObject
{
    Q_OBJECT
private slots:
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }

    void buttonBarGaps()
    {
        TestSupport::ProgramDir dir;
        SharedConnectionFixture fx(QStringLiteral("sqlite"), listViews);
        AppContext::current().database.CheckmConn = [] { return true; };
        TestSupport::DialogRecorder boxes;
        InvoiceList1 w;
        w.regim = QStringLiteral("Invoice");
        w.resize(1200, 500);
        QVERIFY(w.Form_Load());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QList<QPushButton *> bar;
        for (const char *name : {"cmdNew", "cmdEdit", "cmdDelete", "cmdFind", "cmdPrint", "cmdFilter"})
            bar << w.findChild<QPushButton *>(QLatin1String(name));
        // findChild gives null for a name it cannot find, so the test stops here before such a
        // pointer is used.
        QVERIFY(!bar.contains(nullptr));
        QCOMPARE(bar.first()->x(), Twips::toPixels(InvoiceList1::barLeftTwips));
        // Measures from the right edge of one button to the left edge of the next, so the names
        // above must follow the bar's order. The width of 1200 has to keep all six on one row; a
        // wrapped button would start again at the left.
        for (int i = 1; i < bar.size(); ++i)
            QCOMPARE(bar.at(i)->x() - (bar.at(i - 1)->x() + bar.at(i - 1)->width()),
                     Twips::toPixels(InvoiceList1::barGapTwips));
        // A button the kind hides keeps its place: the next one does not move.
        const int filterLeft = bar.at(5)->x();
        bar.at(4)->hide();
        // Lets the layout react to the hidden cmdPrint. Without this the next line would compare a
        // position that had no chance to change.
        QCoreApplication::processEvents();
        QCOMPARE(bar.at(5)->x(), filterLeft);
    }

    // On a narrow panel the bar wraps onto more rows: every button keeps its
    // whole caption, none overlaps another or leaves the panel, and the quick
    // filter box keeps a usable width.
    void buttonBarWraps_data()
    {
        // Five kinds and three widths make 15 rows, with tags such as "Invoice 560".
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("width");
        for (const char *kind : {"Invoice", "Order", "SaleReceipt", "Estimate", "WorkOrder"})
            for (int width : {560, 834, 1210})
                QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(kind)).arg(width)))
                    << QString::fromLatin1(kind) << width;
    }
    void buttonBarWraps()
    {
        QFETCH(QString, kind);
        QFETCH(int, width);
        TestSupport::ProgramDir dir;
        SharedConnectionFixture fx(QStringLiteral("sqlite"), listViews);
        AppContext::current().database.CheckmConn = [] { return true; };
        TestSupport::DialogRecorder boxes;
        InvoiceList1 w;
        w.regim = kind;
        w.resize(width, 500);
        QVERIFY(w.Form_Load());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Direct children alone: a widget nested in one of them would overlap its parent and fail
        // the pair check below.
        QList<QWidget *> shown;
        for (QWidget *c : w.picButtons->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (c->isVisible())
                shown << c;
        // With an empty bar the loops below would pass without proving anything.
        QVERIFY(shown.size() > 5);
        for (QWidget *c : shown) {
            // Child geometry is relative to picButtons; adding its position gives window
            // coordinates, which holds while picButtons sits directly on the window.
            QVERIFY2(w.rect().contains(c->geometry().translated(w.picButtons->pos())), qPrintable(c->objectName()));
            if (auto *b = qobject_cast<QPushButton *>(c)) {
                // text() returns a copy, so taking out the shortcut's & leaves the button alone:
                // "&Print" would be measured as "Print", and the button must be at least 4 pixels
                // wider.
                const int need = b->fontMetrics().horizontalAdvance(b->text().remove(QLatin1Char('&')));
                QVERIFY2(b->width() >= need + 4, qPrintable(b->objectName()));
            }
            for (QWidget *d : shown)
                if (c != d)
                    QVERIFY2(!c->geometry().intersects(d->geometry()),
                             qPrintable(c->objectName() + QStringLiteral(" overlaps ") + d->objectName()));
        }
        QVERIFY(w.cmbQuickFilter->width() >= 150);
        // The grid starts below the last row of the bar.
        QVERIFY(w.DataGrid1->y() >= w.picButtons->y() + w.picButtons->childrenRect().bottom());
    }

    // Opens the dialog once for each page: the location box belongs to the transfers and must stay
    // hidden for invoices. The dialog is shown first, as isVisible is false for any widget in a
    // hidden window.
    void sourceLocationBox()
    {
        TestSupport::ProgramDir dir;
        SharedConnectionFixture fx(QStringLiteral("sqlite"), listViews);
        for (const char *page : {"TransferList", "InvoiceList"}) {
            Filter f(QString::fromLatin1(page));
            f.Form_Load();
            f.show();
            QVERIFY(QTest::qWaitForWindowExposed(&f));
            const bool transfer = QLatin1String(page) == QLatin1String("TransferList");
            QCOMPARE(f.txtLocation->isVisible(), transfer);
            if (transfer) {
                QCOMPARE(f.chkLocation->text(), QStringLiteral("Source Location"));
                // 2700 twips are 180 pixels at 96 dots per inch.
                QVERIFY(f.txtLocation->width() >= Twips::toPixels(2700));
                // mapTo gives the parent's origin in dialog coordinates, so the check also holds
                // for a box inside a nested container.
                QVERIFY(f.rect().contains(f.txtLocation->geometry().translated(f.txtLocation->parentWidget()->mapTo(&f, QPoint()))));
            }
        }
    }
};

TRO_TEST_MAIN(tst_ListWindowSizes)
#include "tst_listwindowsizes.moc"
