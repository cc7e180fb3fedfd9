// The real message boxes: a box with a short text under a long title is
// wide enough to show the whole title, within the screen.
#include "platform/Dialogs.h"
#include "platform/ui/DialogWindows.h"
#include "testsupport/TestMain.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <QtTest>

class tst_messageboxes : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { Dialogs::installWindowPresenter(); }
    void cleanupTestCase() { Dialogs::setPresenter({}); }

    void titleShownWhole_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::newRow("program title over a short question") << "Delete?" << "Tarvik Reredodid Orozev";
        QTest::newRow("long title over one word") << "Done" << "Tarvik Reredodid Orozev - Invoice Email - Customer list";
        QTest::newRow("no title") << "The customer of this document is not in the customer list." << "";
    }
    void titleShownWhole()
    {
        QFETCH(QString, text);
        QFETCH(QString, title);
        int width = 0, room = 0, screenWidth = 0;
        QString shownTitle;
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            width = box->width();
            room = Dialogs::titleRoom(*box, box->windowTitle());
            screenWidth = box->screen()->availableGeometry().width();
            shownTitle = box->windowTitle();
            const QString folder = qEnvironmentVariable("TRO_SCREENSHOT_DIR");
            if (!folder.isEmpty() && QString::fromLatin1(QTest::currentDataTag()).startsWith(QLatin1String("program")))
                box->grab().save(QDir(folder).filePath(QStringLiteral("messagebox.png")));
            box->defaultButton()->click();
        });
        QCOMPARE(Dialogs::MsgBox(text, Dialogs::OkOnly, title), int(Dialogs::Ok));
        QCOMPARE(shownTitle, title);
        // Qt keeps a message box within min(screen width - 480, 1000) pixels.
        QVERIFY2(width >= std::min({room, screenWidth * 9 / 10, std::min(screenWidth - 480, 1000)}),
                 qPrintable(QStringLiteral("box %1, title needs %2").arg(width).arg(room)));
    }
};

TRO_TEST_MAIN(tst_messageboxes)
#include "tst_messageboxes.moc"
