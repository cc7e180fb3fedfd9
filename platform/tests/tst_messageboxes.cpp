// The message boxes: a box with a short text under a long title is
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
    void titleShownWhole_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::newRow("program title over a short question") << "Delete?" << "Tarvik Reredodid Orozev";
        QTest::newRow("long title over one word") << "Done" << "Tarvik Reredodid Orozev - Invoice Email - Customer list";
        QTest::newRow("long text") << "The customer of this document is not in the customer list." << "Invoice Email";
    }
    void titleShownWhole()
    {
        QFETCH(QString, text);
        QFETCH(QString, title);
        QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No);
        Dialogs::widenForTitle(box);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        const int room = Dialogs::titleRoom(box, title);
        const int screenWidth = box.screen()->availableGeometry().width();
        // Qt keeps a message box within min(screen width - 480, 1000) pixels.
        QVERIFY2(box.width() >= std::min({room, screenWidth * 9 / 10, std::min(screenWidth - 480, 1000)}),
                 qPrintable(QStringLiteral("box %1, title needs %2").arg(box.width()).arg(room)));
        // The text is not cut either.
        QVERIFY(box.width() >= QFontMetrics(box.font()).horizontalAdvance(text.left(20)));
        const QString folder = qEnvironmentVariable("TRO_SCREENSHOT_DIR");
        if (!folder.isEmpty() && QString::fromLatin1(QTest::currentDataTag()).startsWith(QLatin1String("program")))
            box.grab().save(QDir(folder).filePath(QStringLiteral("messagebox.png")));
        box.close();
    }
};

TRO_TEST_MAIN(tst_messageboxes)
#include "tst_messageboxes.moc"
