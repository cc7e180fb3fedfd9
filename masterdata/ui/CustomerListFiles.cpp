// The master list's own files: the CSV export, the renaming of items from a
// CSV file, and the XML rowset files of the table and of the assemblies. The
// rules live in exchange/ListFiles; here are the dialogs, questions, the
// busy pointer, the progress of long runs and the list refresh.
#include "masterdata/ui/CustomerList1.h"

#include "core/CommandRights.h"

#include "masterdata/ListFiles.h"
#include "items/InitialReceiving.h"
#include "platform/Dialogs.h"
#include "platform/ProgramFolder.h"
#include "platform/Sound.h"
#include "platform/ado/AdoTypes.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProgressDialog>

#include <memory>
#include <stdexcept>

namespace ListFileCommands {

// Decides which lists have table files. The comparison is exact, case included, and the accepted
// kind then goes unchanged into titles, file names and the ListFiles calls. The assembly commands
// test for Product alone instead.
bool listKind(const QString &kind)
{
    return kind == QLatin1String("Customer") || kind == QLatin1String("Vendor") || kind == QLatin1String("Product");
}

// Qt stacks override pointers, so a single restore would only uncover the one below. The loop
// empties the stack, including pointers set by other code, and does nothing when there are none.
void restorePointer()
{
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

// Shows the wait pointer for the length of a block and takes it away on return or exception alike.
// Its end clears the whole stack, so an inner BusyPointer would also end an outer one. Close the
// block before showing a message box, or the box appears under a wait pointer.
struct BusyPointer
{
    BusyPointer() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyPointer() { restorePointer(); }
};

// mkpath also makes missing parent folders and accepts a folder that exists, so this can run
// before every file dialog.
QString xmlFolder()
{
    const QString folder = ProgramFolder::file(QStringLiteral("XML"));
    QDir().mkpath(folder);
    return folder;
}

// The chosen save path with the default extension when it has none.
QString withExtension(const QString &path, const QString &extension)
{
    // An empty path means the dialog was cancelled and must stay empty, since callers test for
    // that afterwards. Anything after the last dot counts as an extension: "List" becomes
    // "List.csv", while "List.txt" and "List.v2" stay as they are.
    if (path.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    return path + u'.' + extension;
}

// Returns true at once when nothing would be overwritten. Callers pass the path after
// withExtension, so the name tested is the one written. No is the default button, so a stray Enter
// keeps the old file.
bool replaceAsked(const QString &path)
{
    if (!QFileInfo::exists(path))
        return true;
    return Dialogs::MsgBox(QStringLiteral("Are you sure you want to replace existing file?"),
                           Dialogs::YesNo | Dialogs::Question | Dialogs::DefaultButton2, QStringLiteral("Save"))
        == Dialogs::Yes;
}

// A database error carries its text in description(); other exceptions give what(), read as UTF-8.
// The pointer form of dynamic_cast yields null on a mismatch instead of throwing.
QString fileErrorText(const std::exception &e)
{
    if (const auto *a = dynamic_cast<const ado::Error *>(&e))
        return a->description();
    return QString::fromUtf8(e.what());
}

// A progress window for runs over many rows; shown only when the run lasts.
class RowProgress
{
public:
    // Only notes the owner and the label. The window is made at the first reported row, so a run
    // that reports none never creates one.
    RowProgress(QWidget *owner, const QString &label) : m_owner(owner), m_label(label) {}
    // The returned function holds a pointer to this object, so the RowProgress must outlive the
    // run that calls it. The imports keep it as a local in the same block.
    std::function<void(int, int)> callback()
    {
        return [this](int row, int count) {
            if (!m_dialog) {
                // The empty button text leaves out the Cancel button. The maximum is one above the
                // row count because a QProgressDialog resets and hides on reaching its maximum:
                // with 120 rows the range ends at 121, and the window stays until this object is
                // destroyed.
                m_dialog = std::make_unique<QProgressDialog>(m_label, QString(), 0, count + 1, m_owner);
                m_dialog->setWindowModality(Qt::WindowModal);
                m_dialog->setMinimumDuration(500);
            }
            // Updating at each row would slow the run. With 120 rows the window moves at 50, 100
            // and 120; the second test catches a last row that is no multiple of 50.
            if (row % 50 == 0 || row == count) {
                m_dialog->setValue(row);
                // Lets windows repaint during the run, while this call leaves clicks and keys
                // waiting so that they start no other command midway.
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            }
        };
    }

private:
    QWidget *m_owner;
    QString m_label;
    // The dialog also has the owner as its Qt parent. Deleting it here first removes it from the
    // parent, so it is not deleted twice.
    std::unique_ptr<QProgressDialog> m_dialog;
};

}

using namespace ListFileCommands;

void CustomerList1::mnuExport_Click()
{
    if (!listKind(regim))
        return;
    try {
        // The suggested name joins "List" and the kind, for example ListVendor.csv.
        const QString path = withExtension(
            Dialogs::GetSaveFileName(QStringLiteral("Save Table '") + regim + QStringLiteral("' As .csv file"),
                                     QStringLiteral("Excel Files (*.csv)"),
                                     ProgramFolder::file(QStringLiteral("List") + regim + QStringLiteral(".csv"))),
            QStringLiteral("csv"));
        if (path.isEmpty() || !replaceAsked(path))
            return;
        // Set only after the last question, so that the dialogs keep the normal pointer.
        BusyPointer busy;
        QString error;
        // A reported failure becomes an exception, so it takes the same path to the user as a
        // thrown one.
        if (!ListFiles::writeExportCsv(regim, path, &error))
            throw std::runtime_error(error.toStdString());
    } catch (const std::exception &e) {
        // Unwinding has already ended the busy pointer of the try block; this also clears any that
        // other code left, before the box opens.
        restorePointer();
        Sound::Beep();
        Dialogs::MsgBox(fileErrorText(e), Dialogs::OkOnly, QStringLiteral("mnuExport_click"));
    }
}

void CustomerList1::UpdateItemCode()
{
    if (regim != QLatin1String("Product") || !CommandRights::listCommandAllowed(regim, QStringLiteral("UpdateItemCode")))
        return;
    try {
        const QString path = Dialogs::GetOpenFileName(
            QStringLiteral("Import Table '") + regim + QStringLiteral("' from .csv file"),
            QStringLiteral("Excel Files (*.csv);;Text Files (*.txt);;All Files (*)"),
            ProgramFolder::file(QStringLiteral("List") + regim));
        if (path.isEmpty())
            return;
        if (Dialogs::MsgBox(QStringLiteral("Are you sure you want to update item codes?"),
                            Dialogs::YesNo | Dialogs::Question | Dialogs::DefaultButton2, QStringLiteral("Import"))
            != Dialogs::Yes)
            return;
        // Declared outside the block so that the result outlives the busy pointer and the messages
        // come after it has gone.
        ListFiles::RenameResult r;
        {
            BusyPointer busy;
            r = ListFiles::renameItems(path);
        }
        // A file that is not in the right form ends here, without a refresh or an update count.
        if (!r.correctFile) {
            Dialogs::MsgBox(ListFiles::NotCorrectCsv, Dialogs::OkOnly);
            return;
        }
        // The list is read again before the count is shown, so the new codes are already behind
        // the box.
        cmdRefresh_Click();
        Dialogs::MsgBox(ListFiles::renameMessage(r.updated), Dialogs::OkOnly);
    } catch (const std::exception &e) {
        restorePointer();
        Sound::Beep();
        Dialogs::MsgBox(fileErrorText(e), Dialogs::OkOnly, QStringLiteral("Error Message"));
    }
}

void CustomerList1::mnuExportXML_Click()
{
    if (!listKind(regim))
        return;
    try {
        const QString path = withExtension(
            Dialogs::GetSaveFileName(QStringLiteral("Save Table '") + regim + QStringLiteral("' As .xml file"),
                                     QStringLiteral("XML Files (*.xml)"),
                                     QDir(xmlFolder()).filePath(QStringLiteral("List") + regim + QStringLiteral(".xml"))),
            QStringLiteral("xml"));
        if (path.isEmpty() || !replaceAsked(path))
            return;
        // False is reported as an empty table and not as an error. Real failures have to arrive as
        // exceptions to reach the handler below.
        bool written = false;
        {
            BusyPointer busy;
            written = ListFiles::writeRowsetFile(ListFiles::tableExportQuery(regim), path);
        }
        if (!written)
            Dialogs::MsgBox(ListFiles::TableEmpty, Dialogs::OkOnly | Dialogs::Information, QStringLiteral("Export XML"));
    } catch (const std::exception &e) {
        restorePointer();
        Sound::Beep();
        Dialogs::MsgBox(fileErrorText(e), Dialogs::OkOnly, QStringLiteral("Error Message"));
    }
}

void CustomerList1::mnuExportAssemblyXML_Click()
{
    if (regim != QLatin1String("Product"))
        return;
    try {
        const QString path = withExtension(
            Dialogs::GetSaveFileName(QStringLiteral("Save Assemblies As .xml file"), QStringLiteral("XML Files (*.xml)"),
                                     QDir(xmlFolder()).filePath(QStringLiteral("AssembliesList.xml"))),
            QStringLiteral("xml"));
        if (path.isEmpty() || !replaceAsked(path))
            return;
        bool written = false;
        {
            BusyPointer busy;
            // The same writer as for the table export, with the assembly query in place of a query
            // by kind.
            written = ListFiles::writeRowsetFile(ListFiles::assemblyExportQuery(), path);
        }
        if (!written)
            Dialogs::MsgBox(ListFiles::TableEmpty, Dialogs::OkOnly | Dialogs::Information, QStringLiteral("Export XML"));
    } catch (const std::exception &e) {
        restorePointer();
        Sound::Beep();
        Dialogs::MsgBox(fileErrorText(e), Dialogs::OkOnly, QStringLiteral("Error Message"));
    }
}

namespace ListFileCommands {

// Opens a rowset file for an import; a box says why when it cannot be used.
ado::RecordsetPtr openImportFile(const QString &path, const QString &kind)
{
    ado::RecordsetPtr rows;
    // Each refusal shows its own box and returns a null pointer, so callers just stop on null and
    // add no second message.
    switch (ListFiles::readRowsetFile(path, rows)) {
    case ListFiles::ReadOutcome::Wrong:
        Dialogs::MsgBox(ListFiles::WrongXml, Dialogs::OkOnly | Dialogs::Critical, QStringLiteral("Import XML"));
        return {};
    case ListFiles::ReadOutcome::Empty:
        Dialogs::MsgBox(ListFiles::EmptyXml, Dialogs::OkOnly | Dialogs::Critical, QStringLiteral("Import XML"));
        return {};
    case ListFiles::ReadOutcome::Read:
        break;
    }
    // An empty kind skips this test; the assembly import relies on that, as its rows belong to no
    // list kind.
    if (!kind.isEmpty() && !ListFiles::suitsKind(*rows, kind)) {
        Dialogs::MsgBox(ListFiles::WrongXml, Dialogs::OkOnly | Dialogs::Critical, QStringLiteral("Import XML"));
        return {};
    }
    return rows;
}

}

void CustomerList1::mnuImportXML_Click()
{
    if (!listKind(regim) || !CommandRights::listCommandAllowed(regim, QStringLiteral("mnuImportXML_Click")))
        return;
    try {
        const QString path = Dialogs::GetOpenFileName(QStringLiteral("Load ") + regim + QStringLiteral(" from XML file"),
                                                      QStringLiteral("XML Files (*.xml)"), xmlFolder());
        if (path.isEmpty())
            return;
        const ado::RecordsetPtr rows = openImportFile(path, regim);
        if (!rows)
            return;
        // The file is opened and tested before the question so that the question can name the
        // number of records.
        if (Dialogs::MsgBox(ListFiles::importQuestion(int(rows->RecordCount())),
                            Dialogs::YesNo | Dialogs::Question | Dialogs::DefaultButton2, QStringLiteral("Import from xml"))
            != Dialogs::Yes) {
            cmdRefresh_Click();
            return;
        }
        ListFiles::ImportResult r;
        {
            BusyPointer busy;
            RowProgress progress(this, QStringLiteral("Importing ") + regim + QStringLiteral(" records"));
            // The progress object is declared after the busy pointer and so goes first: the window
            // closes, then the pointer returns to normal.
            r = ListFiles::importTable(regim, *rows, progress.callback());
        }
        // The tests run from left to right and stop at the first false one. The staged count is
        // read only for products whose file had a stock column, and the question appears only when
        // something is staged.
        if (regim == QLatin1String("Product") && r.stockColumn && InitialReceiving::stagedCount() > 0
            && Dialogs::MsgBox(ListFiles::ReceivingQuestion, Dialogs::YesNo | Dialogs::Question | Dialogs::DefaultButton2,
                               QStringLiteral("Yes or not"))
                   == Dialogs::Yes) {
            BusyPointer busy;
            InitialReceiving::receiveStaged();
        }
        cmdRefresh_Click();
    } catch (const std::exception &e) {
        restorePointer();
        Dialogs::MsgBox(fileErrorText(e), Dialogs::OkOnly | Dialogs::Critical, QStringLiteral("Import XML"));
        // The list is read again after a failure too, so it shows what the database now holds,
        // whatever part of the import was done.
        cmdRefresh_Click();
    }
}

void CustomerList1::mnuImportAssemblyXML_Click()
{
    if (regim != QLatin1String("Product") || !CommandRights::listCommandAllowed(regim, QStringLiteral("mnuImportAssemblyXML_Click")))
        return;
    try {
        const QString path = Dialogs::GetOpenFileName(QStringLiteral("Load assemblies from XML file"),
                                                      QStringLiteral("XML Files (*.xml)"), xmlFolder());
        if (path.isEmpty())
            return;
        // The empty kind turns off the column test in openImportFile, so only unreadable and empty
        // files are refused at this point.
        const ado::RecordsetPtr rows = openImportFile(path, QString());
        if (!rows)
            return;
        if (Dialogs::MsgBox(ListFiles::importQuestion(int(rows->RecordCount())),
                            Dialogs::YesNo | Dialogs::Question | Dialogs::DefaultButton2, QStringLiteral("Import from xml"))
            != Dialogs::Yes) {
            cmdRefresh_Click();
            return;
        }
        {
            BusyPointer busy;
            RowProgress progress(this, QStringLiteral("Importing assemblies"));
            ListFiles::importAssemblies(*rows, progress.callback());
        }
        cmdRefresh_Click();
    } catch (const std::exception &e) {
        restorePointer();
        Dialogs::MsgBox(fileErrorText(e), Dialogs::OkOnly | Dialogs::Critical, QStringLiteral("Import XML"));
        cmdRefresh_Click();
    }
}
