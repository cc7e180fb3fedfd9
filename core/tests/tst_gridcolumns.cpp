/*
 * Tests saving and restoring grid column widths in VerezaVi.ini. SaveGridColumnWidths writes a key
 * for each visible column into the grid's own section, in twips at 15 to the pixel, and
 * LoadGridColumnWidths sets the columns from those keys. Each test works in a new ProgramDir, so
 * it starts without saved widths, and fills the file either by saving a grid or by writing keys
 * directly. Columns without a usable key must keep their designed width.
 */
#include "core/ui/GridColumns.h"
#include "core/Twips.h"
#include "platform/Ini.h"
#include "testsupport/TestSupport.h"
#include "testsupport/TestMain.h"

#include <QProcess>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

namespace {

// A grid of five columns designed 50, 60, 70, 80 and 90 pixels wide.
struct Grid
{
    // Declared before the view, so it is still there when the view is destroyed.
    QStandardItemModel model{3, 5};
    QTableView view;
    Grid()
    {
        view.setModel(&model);
        for (int c = 0; c < 5; ++c)
            view.setColumnWidth(c, 50 + 10 * c);
    }
    // Qt reports 0 for a hidden column, so this gives real widths just for the visible ones.
    QList<int> widths() const
    {
        QList<int> out;
        for (int c = 0; c < 5; ++c)
            out << view.columnWidth(c);
        return out;
    }
};

// The keys of a section as Python's configparser reads the file.
QStringList keysByConfigParser(const QString &file, const QString &section)
{
    // Reads the file with a second, independent parser, so a mistake shared by the program's own
    // reading and writing can't hide. optionxform=str keeps the case of the keys, which
    // configparser would otherwise make lower.
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import configparser,sys\n"
                                 "c=configparser.RawConfigParser()\n"
                                 "c.optionxform=str\n"
                                 "c.read(sys.argv[1],encoding='utf-8')\n"
                                 "print(' '.join(k+'='+v for k,v in c.items(sys.argv[2])))"),
                  file, section});
    // The error is returned as the one list entry, so the caller's comparison fails and prints
    // what Python said.
    if (!python.waitForFinished(30000) || python.exitCode() != 0)
        return {QStringLiteral("python3 failed: ") + QString::fromUtf8(python.readAllStandardError())};
    // Splitting at blanks works because the keys and values compared here contain none; the
    // entries keep the order of the file.
    return QString::fromUtf8(python.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
}

}

class TestGridColumns : public QObject
{
    Q_OBJECT

private slots:
    // A new directory before each test and its removal afterwards keep one test's widths from
    // reaching the next.
    void init() { m_dir.reset(new TestSupport::ProgramDir); }
    void cleanup() { m_dir.reset(); }

    void hiddenColumnWritesNoKey()
    {
        Grid grid;
        grid.view.setColumnHidden(1, true);
        Module1::SaveGridColumnWidths(&grid.view, QStringLiteral("Invoice"));

        const QString file = m_dir->file(QStringLiteral("VerezaVi.ini"));
        // Column 0 is 50 pixels wide, 50 * 15 = 750. Keys carry the real column number, so after
        // the hidden column 1 the next is Column2 with 70 * 15 = 1050.
        QCOMPARE(keysByConfigParser(file, QStringLiteral("GridColumnInvoice")),
                 QStringList({QStringLiteral("Column0=750"), QStringLiteral("Column2=1050"),
                              QStringLiteral("Column3=1200"), QStringLiteral("Column4=1350")}));
    }

    void restoreSetsVisibleColumnsOnly()
    {
        const QString file = m_dir->file(QStringLiteral("VerezaVi.ini"));
        const QString section = QStringLiteral("GridColumnInvoiceList");
        modINI::WriteIniValue(file, section, QStringLiteral("Column0"), QStringLiteral("1500"));
        modINI::WriteIniValue(file, section, QStringLiteral("Column1"), QStringLiteral("3000"));
        // The small "c" is deliberate: the key is still found, and 450 / 15 gives the 30 pixels
        // checked below.
        modINI::WriteIniValue(file, section, QStringLiteral("column2"), QStringLiteral("450"));

        Grid grid;
        grid.view.setColumnHidden(1, true);
        Module1::LoadGridColumnWidths(&grid.view, QStringLiteral("InvoiceList"));
        QCOMPARE(grid.view.columnWidth(0), 100);
        QCOMPARE(grid.view.columnWidth(2), 30);
        QCOMPARE(grid.view.columnWidth(3), 80); // no key: designed width
        QCOMPARE(grid.view.columnWidth(4), 90);
        // Shown again before it is measured, as a hidden column reports 0. The stored 3000 twips
        // would have made it 200 pixels; it still has 60.
        grid.view.setColumnHidden(1, false);
        QCOMPARE(grid.view.columnWidth(1), 60); // the hidden column was left alone
    }

    void gridWithoutSectionKeepsDesign()
    {
        const QString file = m_dir->file(QStringLiteral("VerezaVi.ini"));
        // The file exists and has widths, but for another grid; loading POrder must not pick them
        // up.
        modINI::WriteIniValue(file, QStringLiteral("GridColumnOrder"), QStringLiteral("Column0"),
                              QStringLiteral("3000"));
        Grid grid;
        const QList<int> designed = grid.widths();
        Module1::LoadGridColumnWidths(&grid.view, QStringLiteral("POrder"));
        QCOMPARE(grid.widths(), designed);
        // Loading must not create the missing section either.
        QVERIFY(!modINI::ReadIniKeys(file, QStringLiteral("GridColumnPOrder")).size());
    }

    // Widths designed or stored in twips that are no whole number of pixels
    // come back unchanged through save, load and save again.
    void twipsWidthsSurviveTheRoundTrip()
    {
        const QString file = m_dir->file(QStringLiteral("VerezaVi.ini"));
        const QString section = QStringLiteral("GridColumnInvoice");
        {
            Grid grid;
            // 1640 / 15 is 109.33 and 2800 / 15 is 186.67. Saving whole pixels times 15 could
            // never give these values back, so the exact twips must be remembered beside the pixel
            // width.
            Module1::SetGridColumnTwips(&grid.view, 0, 1640);
            Module1::SetGridColumnTwips(&grid.view, 1, 2800);
            Module1::SaveGridColumnWidths(&grid.view, QStringLiteral("Invoice"));
        }
        QCOMPARE(modINI::ReadIniValue(file, section, QStringLiteral("Column0"), {}), QStringLiteral("1640"));
        QCOMPARE(modINI::ReadIniValue(file, section, QStringLiteral("Column1"), {}), QStringLiteral("2800"));
        // Written directly to the file, so this width reaches the grid by loading and not through
        // SetGridColumnTwips.
        modINI::WriteIniValue(file, section, QStringLiteral("Column2"), QStringLiteral("1000"));
        // Each round uses a new Grid, so the exact value can come from nowhere but the file, and a
        // small rounding error would add up over the three saves.
        for (int round = 0; round < 3; ++round) {
            Grid grid;
            Module1::LoadGridColumnWidths(&grid.view, QStringLiteral("Invoice"));
            QCOMPARE(grid.view.columnWidth(1), Twips::toPixels(2800));
            Module1::SaveGridColumnWidths(&grid.view, QStringLiteral("Invoice"));
        }
        QCOMPARE(modINI::ReadIniValue(file, section, QStringLiteral("Column0"), {}), QStringLiteral("1640"));
        QCOMPARE(modINI::ReadIniValue(file, section, QStringLiteral("Column1"), {}), QStringLiteral("2800"));
        QCOMPARE(modINI::ReadIniValue(file, section, QStringLiteral("Column2"), {}), QStringLiteral("1000"));
        // A column the user dragged is saved at its new width.
        Grid grid;
        Module1::LoadGridColumnWidths(&grid.view, QStringLiteral("Invoice"));
        // The new width no longer matches the remembered 2800 twips, so the save must use 200 * 15
        // = 3000.
        grid.view.setColumnWidth(1, 200);
        Module1::SaveGridColumnWidths(&grid.view, QStringLiteral("Invoice"));
        QCOMPARE(modINI::ReadIniValue(file, section, QStringLiteral("Column1"), {}), QStringLiteral("3000"));
    }

    void roundTripThroughTheFile()
    {
        Grid saved;
        saved.view.setColumnWidth(0, 123);
        saved.view.setColumnWidth(4, 7);
        Module1::SaveGridColumnWidths(&saved.view, QStringLiteral("Receiver"));
        // Starts at the designed 50 and 90 pixels in the two changed columns, so 123 and 7 can
        // come only from the file.
        Grid restored;
        Module1::LoadGridColumnWidths(&restored.view, QStringLiteral("Receiver"));
        QCOMPARE(restored.widths(), saved.widths());
    }

    void valuesThatAreNoWidthKeepDesign()
    {
        const QString file = m_dir->file(QStringLiteral("VerezaVi.ini"));
        const QString section = QStringLiteral("GridColumnPayment");
        // A word, a negative number and an empty value leave columns 0 to 2 at 50, 60 and 70. The
        // quoted '1500' is read without its quotes and gives 1500 / 15 = 100; column 4 has no key
        // and stays at 90.
        modINI::WriteIniValue(file, section, QStringLiteral("Column0"), QStringLiteral("wide"));
        modINI::WriteIniValue(file, section, QStringLiteral("Column1"), QStringLiteral("-300"));
        modINI::WriteIniValue(file, section, QStringLiteral("Column2"), QString());
        modINI::WriteIniValue(file, section, QStringLiteral("Column3"), QStringLiteral("'1500'"));
        Grid grid;
        Module1::LoadGridColumnWidths(&grid.view, QStringLiteral("Payment"));
        QCOMPARE(grid.widths(), QList<int>({50, 60, 70, 100, 90}));
    }

private:
    std::unique_ptr<TestSupport::ProgramDir> m_dir;
};

TRO_TEST_MAIN(TestGridColumns)
#include "tst_gridcolumns.moc"
