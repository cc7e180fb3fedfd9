// The source administrator's login window: its keys, its answers, and how it
// looks with a short and a long file name.

#include "editionimport/ImportCommands.h"
#include "editionimport/ui/EditionImportCommands.h"
#include "editionimport/ui/frmSourceLogin.h"
#include "core/ui/frmWait.h"
#include "testsupport/TestMain.h"

#include <QLabel>
#include <QPointer>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// With TRO_SHOTS set, a window's picture is kept there for a person to look at.
void keepShot(QWidget &w, const QString &name)
{
    const QString dir = qEnvironmentVariable("TRO_SHOTS");
    if (!dir.isEmpty())
        w.grab().save(dir + u'/' + name + QStringLiteral(".png"));
}

}

class TestImportWindows : public QObject
{
    Q_OBJECT

private slots:
    void answers_data();
    void answers();
    void layout_data();
    void layout();
    void progressWindow();
};

void TestImportWindows::answers_data()
{
    QTest::addColumn<bool>("enter");
    QTest::addColumn<int>("result");
    QTest::newRow("Enter logs in") << true << int(QDialog::Accepted);
    QTest::newRow("Escape cancels") << false << int(QDialog::Rejected);
}

void TestImportWindows::answers()
{
    QFETCH(bool, enter);
    QFETCH(int, result);
    frmSourceLogin w("/data/Shop.idb", "Boss");
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The name is filled in, so the password has the focus; the password is not shown.
    QCOMPARE(w.txtName->text(), QStringLiteral("Boss"));
    QCOMPARE(QApplication::focusWidget(), w.txtPassword);
    QCOMPARE(w.txtPassword->echoMode(), QLineEdit::Password);
    QTest::keyClicks(w.txtPassword, "Secret1");
    QTest::keyClick(w.txtPassword, enter ? Qt::Key_Return : Qt::Key_Escape);
    QCOMPARE(w.result(), result);
    QCOMPARE(w.password(), QStringLiteral("Secret1"));
    // Tab order: name, password, OK, Cancel.
    QCOMPARE(w.txtName->nextInFocusChain(), static_cast<QWidget *>(w.txtPassword));
}

void TestImportWindows::layout_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("admin");
    QTest::newRow("short") << "/data/Shop.idb" << "Boss";
    QTest::newRow("long name") << "/data/" + QString(60, u'W') + ".mdb" << "";
}

void TestImportWindows::layout()
{
    QFETCH(QString, file);
    QFETCH(QString, admin);
    frmSourceLogin w(file, admin);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    if (admin.isEmpty())
        QCOMPARE(QApplication::focusWidget(), w.txtName);
    // Nothing clipped: the prompt gets the height its wrapped text needs,
    // and the buttons lie inside the window, below the boxes.
    QVERIFY(w.lblPrompt->height() >= w.lblPrompt->heightForWidth(w.lblPrompt->width()));
    QVERIFY(w.cmdOK->geometry().bottom() < w.height());
    QVERIFY(w.cmdOK->mapTo(&w, QPoint(0, 0)).y() > w.txtPassword->mapTo(&w, QPoint(0, 0)).y());
    w.resize(w.width() + 200, w.height() + 60);
    QCoreApplication::processEvents();
    QVERIFY(w.txtName->width() > w.width() / 2); // the boxes grow with the window
    keepShot(w, QStringLiteral("frmSourceLogin-") + QTest::currentDataTag());
}

// The wait window of a run shows the step's text and a bar that grows with
// the steps, and goes with the busy pointer at the end.
void TestImportWindows::progressWindow()
{
    const EditionImport::CommandHost host = EditionImport::windowHost();
    host.busy(true);
    frmWait *wait = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *f = qobject_cast<frmWait *>(w); f && f->isVisible())
            wait = f;
    QVERIFY(wait);
    QVERIFY(QApplication::overrideCursor());
    host.progress(6, QStringLiteral("Items"));
    QCOMPARE(wait->Label1->text(), QStringLiteral("Items"));
    QVERIFY(wait->Label1->isVisible());
    const int sixth = wait->Shape2->width();
    QVERIFY(sixth > 0 && sixth < wait->Shape1->width());
    host.progress(6, QString()); // a row count report keeps the text
    QCOMPARE(wait->Label1->text(), QStringLiteral("Items"));
    host.progress(12, QStringLiteral("Payment lines"));
    QVERIFY(wait->Shape2->width() > sixth);
    keepShot(*wait, QStringLiteral("frmWait-import"));
    QPointer<frmWait> gone(wait);
    host.busy(false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!gone || !gone->isVisible());
    QVERIFY(!QApplication::overrideCursor());
}

TRO_TEST_MAIN(TestImportWindows)
#include "tst_importwindows.moc"
