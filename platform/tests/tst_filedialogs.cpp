// The file dialogs behind the dialog seam: a filter of description and
// pattern pairs becomes the file types the desktop's dialogs show, and the
// dialog a request opens lists the files of those types.
#include "platform/Dialogs.h"
#include "platform/ui/DialogWindows.h"
#include "testsupport/TestMain.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QListView>
#include <QTemporaryDir>
#include <QtTest>

// Qt Test runs the private slots in the order declared and calls nameFilters once for each row of
// nameFilters_data. The two dialog tests catch a request with a responder.
class tst_filedialogs : public QObject
{
    Q_OBJECT
private slots:
    void nameFilters_data();
    void nameFilters();
    void requestCarriesTheTypesShown();
    void saveDialogListsTheDatabaseFiles();
};

void tst_filedialogs::nameFilters_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("pattern in the description") << "Zip Files (*.zip)|*.zip" << QStringList{"Zip Files (*.zip)"};
    QTest::newRow("two pairs") << "Backup Files (*.zip)|*.zip|All Files (*.*)|*.*"
                               << QStringList{"Backup Files (*.zip)", "All Files (*.*)"};
    // The patterns are joined with blanks in place of semicolons, and the blank that ends the
    // description is not doubled before the bracket.
    QTest::newRow("description without patterns") << "Image Files |*.bmp;*.gif;*.jpg"
                                                  << QStringList{"Image Files (*.bmp *.gif *.jpg)"};
    // The bracket in the description names only *.txt, so the full pattern list is added after it
    // and *.text is not lost from view.
    QTest::newRow("patterns beyond the description's") << "Text Files (*.txt)|*.txt;*.text"
                                                       << QStringList{"Text Files (*.txt) (*.txt *.text)"};
    QTest::newRow("pair without a pattern left out") << "HTML Files|*.htm|Nothing|" << QStringList{"HTML Files (*.htm)"};
    QTest::newRow("already as shown") << "XML Files (*.xml)" << QStringList{"XML Files (*.xml)"};
    // Text without a bar is split at the double semicolon and otherwise kept as it is.
    QTest::newRow("several as shown") << "PDF files (*.pdf);;All Files (*)"
                                      << QStringList{"PDF files (*.pdf)", "All Files (*)"};
    // An empty filter gives an empty list, not a list holding one empty entry.
    QTest::newRow("none") << "" << QStringList{};
}

void tst_filedialogs::nameFilters()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, shown);
    QCOMPARE(Dialogs::nameFilters(filter), shown);
}

// Whoever answers the seam sees the file types as the dialog shows them.
void tst_filedialogs::requestCarriesTheTypesShown()
{
    // The responder writes into this local list by reference, so it must not stay installed after
    // the function returns.
    QList<Dialogs::Request> asked;
    Dialogs::setResponder([&asked](const Dialogs::Request &r) {
        asked << r;
        return Dialogs::Answer{Dialogs::Cancel, {}, {}};
    });
    Dialogs::GetOpenFileName(QStringLiteral("Restore  database from backup file"),
                             QStringLiteral("Backup Files (*.zip)|*.zip|All Files (*.*)|*.*"));
    Dialogs::GetSaveFileName(QStringLiteral("Create new database"), QStringLiteral("Database Files (*.idb)|*.idb"));
    // The bar separates pairs in a filter, but in a folder path it is plain text and has to arrive
    // unchanged.
    Dialogs::GetFolder(QStringLiteral("Folder"), QStringLiteral("/tmp/a|b"));
    // The responder goes before the checks, because a failing QCOMPARE returns from the function
    // at once and would leave the lambda with a dangling reference.
    Dialogs::setResponder({});
    QCOMPARE(asked.size(), 3);
    QCOMPARE(asked.at(0).filter, QStringLiteral("Backup Files (*.zip);;All Files (*.*)"));
    QCOMPARE(asked.at(1).filter, QStringLiteral("Database Files (*.idb)"));
    QCOMPARE(asked.at(2).filter, QString());
    QCOMPARE(asked.at(2).defaultText, QStringLiteral("/tmp/a|b"));
}

// The new-database dialog offers its type by name and lists the database
// file already in the folder, and only files of that type.
void tst_filedialogs::saveDialogListsTheDatabaseFiles()
{
    QTemporaryDir folder;
    for (const char *name : {"Invent.idb", "notes.txt"}) {
        QFile f(folder.filePath(QString::fromLatin1(name)));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // The request is caught from a real call instead of being filled in by hand, so the dialog
    // below is prepared from what GetSaveFileName passes on.
    Dialogs::Request request;
    Dialogs::setResponder([&request](const Dialogs::Request &r) {
        request = r;
        return Dialogs::Answer{Dialogs::Cancel, {}, {}};
    });
    Dialogs::GetSaveFileName(QStringLiteral("Create new database"), QStringLiteral("Database Files (*.idb)|*.idb"),
                             folder.filePath(QStringLiteral("New.idb")));
    Dialogs::setResponder({});

    QFileDialog dialog;
    // The child widgets looked up below exist only in Qt's own dialog. The option is set first
    // because it has to be in place before other properties change.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    Dialogs::prepareFileDialog(dialog, request);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Create new database"));
    QCOMPARE(dialog.nameFilters(), QStringList{QStringLiteral("Database Files (*.idb)")});
    auto *types = dialog.findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
    QVERIFY(types);
    QCOMPARE(types->currentText(), QStringLiteral("Database Files (*.idb)"));
    auto *files = dialog.findChild<QListView *>(QStringLiteral("listView"));
    QVERIFY(files && files->model());
    // Takes the names under the view's root folder. Rows that are not enabled are left out, since
    // a file model may show files outside the name filter greyed instead of hiding them.
    const auto listed = [files] {
        QStringList names;
        const QAbstractItemModel *m = files->model();
        for (int row = 0; row < m->rowCount(files->rootIndex()); ++row) {
            const QModelIndex i = m->index(row, 0, files->rootIndex());
            if (m->flags(i) & Qt::ItemIsEnabled)
                names << m->data(i).toString();
        }
        return names;
    };
    // The folder is read in the background.
    QTRY_VERIFY(listed().contains(QStringLiteral("Invent.idb")));
    // This check means something only after Invent.idb has appeared, as a folder not yet read
    // would lack notes.txt too.
    QVERIFY(!listed().contains(QStringLiteral("notes.txt")));
    dialog.close();
}

TRO_TEST_MAIN(tst_filedialogs)
#include "tst_filedialogs.moc"
