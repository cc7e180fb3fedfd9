/*
 * Covers three desktop services: wheel scrolling of hooked grids, the decision on which targets
 * may be opened by the desktop, and the settings store with the functions that read it. MouseWheel
 * keeps one running total of deltas outside the grids, so the wheel tests reset it before they
 * count. The tests that touch files or settings create a ProgramDir first and take their paths
 * from it.
 */
#include "core/ui/MouseWheel.h"
#include "platform/Desktop.h"
#include "platform/ProgramFolder.h"
#include "platform/UserStore.h"
#include "testsupport/TestSupport.h"
#include "testsupport/TestMain.h"

#include <QApplication>
#include <QFile>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QtTest>

class tst_Desktop : public QObject
{
    Q_OBJECT

private slots:
    void wheelTotal_data();
    void wheelTotal();
    void wheelScrollsHookedGrid();
    void shellOpenTargets_data();
    void shellOpenTargets();
    void storeReads();
    void storeWritesChangesOnly_data();
    void storeWritesChangesOnly();
};

void tst_Desktop::wheelTotal_data()
{
    QTest::addColumn<QList<int>>("deltas");
    QTest::addColumn<QList<int>>("rows");
    // Turning forward moves towards the top, so a positive delta gives negative rows: 120 is one
    // notch, hence -3.
    QTest::newRow("one notch forward") << QList<int>{120} << QList<int>{-3};
    QTest::newRow("one notch back") << QList<int>{-120} << QList<int>{3};
    QTest::newRow("three small deltas") << QList<int>{40, 40, 40} << QList<int>{0, 0, -3};
    QTest::newRow("two notches at once") << QList<int>{240} << QList<int>{-6};
    // 100 is short of a notch; 200 gives one notch and leaves 80; -80 brings the total to 0, so
    // nothing scrolls.
    QTest::newRow("remainder kept") << QList<int>{100, 100, -80} << QList<int>{0, -3, 0};
}

// Wheel deltas add up in one total; each whole notch scrolls three rows.
void tst_Desktop::wheelTotal()
{
    QFETCH(QList<int>, deltas);
    QFETCH(QList<int>, rows);
    // A remainder left by an earlier row would shift the point at which a notch completes.
    MouseWheel::resetTotal();
    QList<int> got;
    for (int d : deltas)
        got << MouseWheel::rowsFor(d);
    QCOMPARE(got, rows);
}

void tst_Desktop::wheelScrollsHookedGrid()
{
    MouseWheel::resetTotal();
    QStandardItemModel model(100, 2);
    QTableView grid;
    grid.setModel(&model);
    // Scrolling per item makes the scroll bar value a row number, so the checks below can count
    // rows.
    grid.setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    grid.resize(300, 200);
    grid.show();
    // The scroll bar's range depends on the laid-out view, so the window must be up before a value
    // is set.
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    MouseWheel::HookListGrid("Invoice", &grid);
    // Starts away from the top so that the grid can move both ways.
    grid.verticalScrollBar()->setValue(10);
    const auto wheel = [&](int delta) {
        QWheelEvent e(QPointF(50, 50), grid.viewport()->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        // The event goes to the viewport, where item views receive the wheel, and sendEvent
        // returns after handling, so the scroll bar can be read at once.
        QApplication::sendEvent(grid.viewport(), &e);
    };
    wheel(120);
    QCOMPARE(grid.verticalScrollBar()->value(), 7);
    // -40 and -80 are not yet a notch, so the grid stays at 7; the third -40 makes -120 and moves
    // it to 10.
    wheel(-40);
    wheel(-40);
    QCOMPARE(grid.verticalScrollBar()->value(), 7);
    wheel(-40);
    QCOMPARE(grid.verticalScrollBar()->value(), 10);
    // Unhooked: the wheel is the view's own again (no shared total).
    MouseWheel::UnhookAllGrids();
    MouseWheel::resetTotal();
    wheel(40);
    // Had the unhooked wheel(40) been added to the total, 40 + 80 would complete a notch and give
    // -3 here. The next call does complete it, with 80 + 40.
    QCOMPARE(MouseWheel::rowsFor(80), 0);
    QCOMPARE(MouseWheel::rowsFor(40), -3);
}

void tst_Desktop::shellOpenTargets_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("web") << "https://example.org/help" << true;
    QTest::newRow("mail") << "mailto:shop@example.org" << true;
    QTest::newRow("own pdf") << "PROGRAM/report.pdf" << true;
    // Lying in the program folder is not enough: this file is a script with the execute permission
    // set.
    QTest::newRow("program folder script") << "PROGRAM/run.sh" << false;
    QTest::newRow("elsewhere") << "/etc/hostname" << false;
    // The test does not create this file: a file target must exist to be allowed.
    QTest::newRow("missing own file") << "PROGRAM/missing.pdf" << false;
    // The .pdf ending does not help when the scheme is neither web nor mail.
    QTest::newRow("other scheme") << "smb://server/share/x.pdf" << false;
}

// Only web and mail addresses and the program's own files are opened.
void tst_Desktop::shellOpenTargets()
{
    QFETCH(QString, target);
    QFETCH(bool, allowed);
    TestSupport::ProgramDir dir;
    const auto make = [](const QString &path, bool exec) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
        f.close();
        if (exec)
            f.setPermissions(f.permissions() | QFile::ExeOwner);
    };
    make(dir.file(QStringLiteral("report.pdf")), false);
    make(dir.file(QStringLiteral("run.sh")), true);
    make(dir.file(QStringLiteral("../outside.pdf")), false);
    // mid(7) drops the seven letters of PROGRAM and keeps the slash, giving a path in this run's
    // folder. Other absolute paths become file URLs; the rest are parsed as URLs.
    QUrl url = target.startsWith(QLatin1String("PROGRAM/"))
                   ? QUrl::fromLocalFile(dir.path() + target.mid(7))
                   : (target.startsWith(u'/') ? QUrl::fromLocalFile(target) : QUrl(target));
    QCOMPARE(Module1::MayShellOpen(url), allowed);
    QFile::remove(dir.file(QStringLiteral("../outside.pdf")));
}

void tst_Desktop::storeReads()
{
    TestSupport::ProgramDir dir;
    UserStore::SaveSetting(QStringLiteral("Accounts"), QStringLiteral("SMTP Server"), QStringLiteral("mail.example.org"));
    QCOMPARE(modReg::GetRegistryString(QStringLiteral("HKCU"), QStringLiteral("Accounts"), QStringLiteral("SMTP Server")),
             QVariant(QStringLiteral("mail.example.org")));
    // A missing value comes back as an invalid QVariant, which callers can tell from a stored
    // empty text.
    QVERIFY(!modReg::GetRegistryString({}, QStringLiteral("Accounts"), QStringLiteral("Missing")).isValid());
    // The part before the backslash is the section and the part after it the key; without a
    // backslash the result is empty.
    QCOMPARE(modReg::ReadRegistryPath(QStringLiteral("Accounts\\SMTP Server")), QStringLiteral("mail.example.org"));
    QCOMPARE(modReg::ReadRegistryPath(QStringLiteral("NoSeparator")), QString());
    QVERIFY(!modINI::GetLocalAppDataFolder().isEmpty());
    // A missing sound file is reported by the result 0.
    QCOMPARE(Multimedia::PlaySound(dir.file(QStringLiteral("missing.wav")), false), 0);
}

// Closing a window stores its place and size, which seldom change: a value
// stored exactly so already leaves the file as it was (each write replaces
// the whole file and waits for the disk); any other value is written.
void tst_Desktop::storeWritesChangesOnly_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("written");
    // The rows build on the three values the test stores first: POrderLeft 120, Note empty and
    // Title "Invoice".
    QTest::newRow("same value") << QStringLiteral("POrderLeft") << QStringLiteral("120") << false;
    QTest::newRow("same empty value") << QStringLiteral("Note") << QString() << false;
    QTest::newRow("other value") << QStringLiteral("POrderLeft") << QStringLiteral("121") << true;
    // "invoice" against the stored "Invoice": the comparison respects case, so this counts as a
    // change.
    QTest::newRow("other case") << QStringLiteral("Title") << QStringLiteral("invoice") << true;
    QTest::newRow("new key") << QStringLiteral("POrderTop") << QStringLiteral("120") << true;
    // A missing key is not the same as a stored empty value; it has to be written although both
    // read as empty text.
    QTest::newRow("new key, empty value") << QStringLiteral("POrderWidth") << QString() << true;
}

void tst_Desktop::storeWritesChangesOnly()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(bool, written);
    TestSupport::ProgramDir dir;
    const QString section = UserStore::SettingsSection;
    UserStore::SaveSetting(section, QStringLiteral("POrderLeft"), QStringLiteral("120"));
    UserStore::SaveSetting(section, QStringLiteral("Note"), QString());
    UserStore::SaveSetting(section, QStringLiteral("Title"), QStringLiteral("Invoice"));
    // A comment the store does not keep when it writes the file.
    QFile file(qEnvironmentVariable("TRO_USER_STORE"));
    // Append mode keeps the three stored values and puts the marker after them.
    QVERIFY(file.open(QIODevice::Append | QIODevice::Text));
    file.write("; not written since\n");
    file.close();

    UserStore::SaveSetting(section, key, value);
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QByteArray text = file.readAll();
    file.close();
    // The marker disappears only when the store rewrites the file, so its absence shows that a
    // write took place.
    QCOMPARE(!text.contains("; not written since"), written);
    // The default "(none)" separates a key stored with an empty value from a key that is not
    // there.
    QCOMPARE(UserStore::GetSetting(section, key, QStringLiteral("(none)")), value);
}

TRO_TEST_MAIN(tst_Desktop)
#include "tst_desktop.moc"
