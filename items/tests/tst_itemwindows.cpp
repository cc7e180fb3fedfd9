/*
 * Drives two item dialogs as a user would and checks what they leave behind: the answer code of
 * the new-product question, and the saved geometry, stretching and key handling of the picture
 * window. Since exec() blocks, a click or key press is queued with a zero timer beforehand and
 * runs inside the dialog's own event loop. The geometry test reads UserStore between two window
 * objects, as the stored size is what links them.
 */
#include "items/ui/frmNewProduct.h"
#include "items/ui/frmProductImage.h"
#include "platform/UserStore.h"
#include "testsupport/TestSupport.h"
#include "testsupport/TestMain.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

class TestItemWindows : public QObject
{
    Q_OBJECT
private slots:
    void newProductAnswers_data();
    void newProductAnswers();
    void imageReopensWhereClosed();
    void imageStretchAndKeys();
};

void TestItemWindows::newProductAnswers_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("pbOK");
    QTest::newRow("item") << "cmdItem" << 1;
    QTest::newRow("assembly") << "cmdAssembly" << 2;
    QTest::newRow("cancel") << "cmdCancel" << 0;
    QTest::newRow("escape") << "" << 0;
}

void TestItemWindows::newProductAnswers()
{
    QFETCH(QString, button);
    QFETCH(int, pbOK);
    frmNewProduct w;
    w.ItemName = "BOLT-9 (steel)";
    // No row expects 7, so a dialog that leaves pbOK untouched fails whichever way it is closed.
    w.pbOK = 7;
    QTimer::singleShot(0, &w, [&] {
        QCOMPARE(w.lblText->text(), QString("Do you want to add the new item BOLT-9 (steel) in your item list? "));
        if (button.isEmpty())
            QTest::keyClick(&w, Qt::Key_Escape);
        else
            w.findChild<QPushButton *>(button)->click();
    });
    w.exec();
    QCOMPARE(w.pbOK, pbOK);
    QCOMPARE(w.windowTitle(), QString("New Product or Assembly"));
    QCOMPARE(w.cmdAssembly->text(), QString("Add a  new assemblies"));
}

void TestItemWindows::imageReopensWhereClosed()
{
    TestSupport::ProgramDir dir;
    {
        frmProductImage w;
        w.show();
        QCOMPARE(w.geometry(), QRect(133, 133, 433, 367));   // 2000, 2000, 6500, 5500 twips
        // Sizes are stored in twips, 15 to the pixel: 600 pixels wide gives the 9000 checked
        // below.
        w.setGeometry(150, 120, 600, 450);
        w.accept();
    }
    QCOMPARE(UserStore::GetSetting("Settings", "ProductImageWidth"), QString("9000"));
    {
        frmProductImage w;
        w.show();
        QCOMPARE(w.geometry(), QRect(150, 120, 600, 450));
        // Accepting a minimized window must keep the size stored earlier.
        w.showMinimized();
        w.setWindowState(Qt::WindowMinimized);
        if (!w.isMinimized())
            QSKIP("the platform cannot minimize windows");
        w.accept();
    }
    QCOMPARE(UserStore::GetSetting("Settings", "ProductImageWidth"), QString("9000"));
}

void TestItemWindows::imageStretchAndKeys()
{
    TestSupport::ProgramDir dir;
    QPixmap picture(40, 30);
    picture.fill(Qt::blue);
    frmProductImage w;
    w.setPicture(picture);
    w.show();
    QCOMPARE(w.Image1->pixmap().size(), QSize(40, 30));
    w.chkStretch->setChecked(true);
    QVERIFY(w.Image1->pixmap().width() > 200);
    // Unless this key closes the window, exec() does not return.
    QTimer::singleShot(0, &w, [&] { QTest::keyClick(&w, Qt::Key_A); });
    w.exec();
    QVERIFY(!w.isVisible());
}

TRO_TEST_MAIN(TestItemWindows)
#include "tst_itemwindows.moc"
