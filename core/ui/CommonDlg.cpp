/*
 * Turns the control's properties into a Dialogs::Request, has Dialogs::Ask answer it, and copies
 * results from the Answer back into the properties. The function passed to Ask runs the Qt dialog
 * and packs what the user chose into the same Answer form, so the code after Ask does not depend
 * on who answered. The file, colour and page dialogs report a cancel through cancelled(), which
 * may throw, while the font and printer dialogs only clear flags when CancelError is set. The
 * printer and page dialogs work on the one printer that printer() returns.
 */
#include "core/ui/CommonDlg.h"

#include "core/AppState.h"
#include "core/CommonDlgRules.h"
#include "platform/Dialogs.h"
#include "platform/ui/DialogWindows.h"

#include <QColor>
#include <QColorDialog>
#include <QFileDialog>
#include <QFont>
#include <QFontDialog>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QWidget>

namespace {

// Red goes into the lowest byte and blue into the third: red 255, green 128, blue 0 gives 255 +
// 128 * 256 = 33023, or 0x000080FF. Alpha is dropped.
qint32 toColorRef(const QColor &c)
{
    return qint32(c.red() | (c.green() << 8) | (c.blue() << 16));
}

QColor fromColorRef(qint32 ref)
{
    return QColor(ref & 0xFF, (ref >> 8) & 0xFF, (ref >> 16) & 0xFF);
}

}

CommonDlg::CommonDlg(QWidget *window)
    : QObject(window), m_window(window)
{
}

CommonDlg::~CommonDlg()
{
    // Only the control's own printer is deleted; one passed to setPrinter() stays with its owner.
    delete m_ownPrinter;
}

QPrinter *CommonDlg::printer()
{
    // A printer from setPrinter() wins and must outlive its use here, because only the bare
    // pointer is kept.
    if (m_printer)
        return m_printer;
    // Created on first need and then kept, so settings made in the page dialog are still there
    // when the printer dialog opens.
    if (!m_ownPrinter)
        m_ownPrinter = new QPrinter(QPrinter::HighResolution);
    return m_ownPrinter;
}

QWidget *CommonDlg::owner() const
{
    // hOwner is a plain pointer and must be reset before its widget dies; m_window is a QPointer
    // and turns null by itself.
    return hOwner ? hOwner : m_window.data();
}

void CommonDlg::cancelled()
{
    // With CancelError set this does not return, so callers must put their state in order before
    // the call. Without it they carry on and have to return themselves.
    if (CancelError)
        throw CommonDlgRules::DialogCancelled(Module1::AppTitle);
}

void CommonDlg::ShowOpen() { showFile(false); }
void CommonDlg::ShowSave() { showFile(true); }

void CommonDlg::showFile(bool save)
{
    Dialogs::Request request;
    request.kind = save ? Dialogs::Request::SaveFile : Dialogs::Request::OpenFile;
    request.title = DialogTitle.isEmpty() ? (save ? QStringLiteral("Save As") : QStringLiteral("Open")) : DialogTitle;
    const QStringList types = Dialogs::nameFilters(Filter);
    request.filter = types.join(QStringLiteral(";;"));
    // Copied now because FileName is cleared before the dialog opens.
    const QString proposed = FileName;
    // With InitialDir "/docs", the name "a.txt" starts at "/docs/a.txt", while "/tmp/a.txt" has a
    // slash and is used as it stands. With no name the dialog starts from InitialDir, and with no
    // InitialDir from the bare name.
    request.defaultText = proposed.isEmpty() || InitialDir.isEmpty() || proposed.contains(QLatin1Char('/'))
        ? (proposed.isEmpty() ? InitialDir : proposed)
        : InitialDir + QLatin1Char('/') + proposed;
    const int callerFlags = flags;
    // MultiSelect counts only when opening; a save dialog asks for one file whatever the property
    // says.
    const bool multi = !save && MultiSelect;
    request.values = {{QStringLiteral("Filter"), Filter},
                      {QStringLiteral("FilterIndex"), FilterIndex},
                      {QStringLiteral("InitialDir"), InitialDir},
                      {QStringLiteral("DefaultExt"), DefaultExt},
                      {QStringLiteral("MultiSelect"), multi},
                      {QStringLiteral("Flags"), save ? CommonDlgRules::SaveFlags
                                                     : (multi ? CommonDlgRules::OpenMultiFlags : CommonDlgRules::OpenFlags)}};
    // After a cancel FileName, and with it DefaultFilename, is therefore empty, whereas Paths and
    // FileNames still hold the previous choice.
    FileName.clear();
    const Dialogs::Answer answer = Dialogs::Ask(request, [&] {
        QFileDialog dialog(owner());
        Dialogs::prepareFileDialog(dialog, request);
        if (multi)
            dialog.setFileMode(QFileDialog::ExistingFiles);
        // The type the dialog offers first (1-based, within the list).
        if (!types.isEmpty())
            dialog.selectNameFilter(types.at(qBound(1, FilterIndex, int(types.size())) - 1));
        // Accepting without any file counts as a cancel, which also makes the first() below valid.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return Dialogs::Answer{Dialogs::Cancel, {}, {}};
        Dialogs::Answer a{Dialogs::Ok, dialog.selectedFiles().first(), {}};
        a.values.insert(QStringLiteral("Files"), dialog.selectedFiles());
        return a;
    });
    if (answer.result != Dialogs::Ok || answer.text.isEmpty()) {
        flags = callerFlags;
        cancelled();
        return;
    }
    // An answer may carry just its text and no "Files" list; it then counts as a choice of one
    // file. Since the text was checked above, the list is never empty when Paths.first() is read.
    QStringList files = answer.values.value(QStringLiteral("Files")).toStringList();
    if (files.isEmpty())
        files << answer.text;
    Paths.clear();
    FileNames.clear();
    for (const QString &f : files) {
        // DefaultExt is handed on only when saving; a file being opened is not given the
        // property's extension.
        const QString path = CommonDlgRules::chosenPath(f, save ? DefaultExt : QString());
        Paths << path;
        FileNames << CommonDlgRules::filePart(path);
    }
    // After a multiple choice this is just the first file; the complete list is in Paths.
    FileName = Paths.first();
    flags = CommonDlgRules::FileChosenFlags;
}

QVariant CommonDlg::ShowColor()
{
    Dialogs::Request request;
    request.kind = Dialogs::Request::Color;
    request.title = QStringLiteral("Color");
    const Dialogs::Answer answer = Dialogs::Ask(request, [&] {
        QColorDialog dialog(m_window);
        // Qt keeps the custom colours in one set for the whole application, so they are put back
        // to white each time the dialog is about to open.
        for (int i = 0; i < QColorDialog::customCount(); ++i)
            QColorDialog::setCustomColor(i, Qt::white);
        if (dialog.exec() != QDialog::Accepted)
            return Dialogs::Answer{Dialogs::Cancel, {}, {}};
        return Dialogs::Answer{Dialogs::Ok, {}, {{QStringLiteral("Color"), toColorRef(dialog.selectedColor())}}};
    });
    if (answer.result != Dialogs::Ok) {
        // The null QVariant below is reached only when CancelError is off; otherwise the exception
        // leaves from here.
        cancelled();
        return {};
    }
    return answer.values.value(QStringLiteral("Color")).toInt();
}

void CommonDlg::ShowFont()
{
    flags = CommonDlgRules::FontFlags;
    Dialogs::Request request;
    request.kind = Dialogs::Request::Font;
    request.title = QStringLiteral("Font");
    // The name is cut to 31 characters here and again for the dialog's starting font, so both
    // begin with the same face.
    request.values = {{QStringLiteral("FontName"), FontName.left(31)},
                      {QStringLiteral("FontSize"), FontSize},
                      {QStringLiteral("FontCharSet"), FontCharSet == 0 ? 1 : FontCharSet},
                      {QStringLiteral("FontColor"), FontColor},
                      {QStringLiteral("FontBold"), FontBold},
                      {QStringLiteral("FontItalic"), FontItalic},
                      {QStringLiteral("FontUnderline"), FontUnderline},
                      {QStringLiteral("FontStrikethru"), FontStrikethru},
                      {QStringLiteral("Flags"), flags}};
    const Dialogs::Answer answer = Dialogs::Ask(request, [&] {
        QFont start(FontName.left(31));
        // Limits only the starting size: a FontSize of 0 opens at 1 point and 96 at 72. The
        // property itself is not changed by this.
        start.setPointSize(qBound(1, FontSize, 72));
        start.setBold(FontBold);
        start.setItalic(FontItalic);
        start.setUnderline(FontUnderline);
        start.setStrikeOut(FontStrikethru);
        bool ok = false;
        const QFont f = QFontDialog::getFont(&ok, start, owner(), request.title);
        if (!ok)
            return Dialogs::Answer{Dialogs::Cancel, {}, {}};
        // The size travels as tenths of a point, so 10.5 becomes 105. QFontDialog offers neither
        // colour nor charset, so these two are passed through; a FontCharSet of 0 went into the
        // request as 1 and comes back as 1.
        return Dialogs::Answer{Dialogs::Ok, {},
                               {{QStringLiteral("FontName"), f.family()},
                                {QStringLiteral("FontSizeTenths"), int(f.pointSizeF() * 10)},
                                {QStringLiteral("FontCharSet"), request.values.value(QStringLiteral("FontCharSet"))},
                                {QStringLiteral("FontColor"), FontColor},
                                {QStringLiteral("Weight"), f.bold() ? 700 : 400},
                                {QStringLiteral("FontItalic"), f.italic()},
                                {QStringLiteral("FontUnderline"), f.underline()},
                                {QStringLiteral("FontStrikethru"), f.strikeOut()}}};
    });
    // A cancel leaves the font properties alone and does not throw; with CancelError set, the
    // caller can recognise it by flags being 0.
    if (answer.result != Dialogs::Ok) {
        if (CancelError)
            flags = 0;
        return;
    }
    const QVariantMap &v = answer.values;
    FontCharSet = v.value(QStringLiteral("FontCharSet"), FontCharSet).toInt();
    FontName = v.value(QStringLiteral("FontName"), FontName).toString();
    // An answer without a size falls back to the current one in the same unit: 10 points gives 100
    // tenths.
    FontSize = CommonDlgRules::pointSizeFromTenths(v.value(QStringLiteral("FontSizeTenths"), FontSize * 10).toInt());
    FontColor = v.value(QStringLiteral("FontColor"), FontColor).toInt();
    FontUnderline = v.value(QStringLiteral("FontUnderline")).toBool();
    FontStrikethru = v.value(QStringLiteral("FontStrikethru")).toBool();
    const int weight = v.value(QStringLiteral("Weight"), 400).toInt();
    if (weight == 400) {
        FontBold = false;
        FontItalic = false;
    } else if (weight == 700) {
        FontBold = true;
    }
    // Has to follow the weight test, because weight 400 clears FontItalic; a regular italic font
    // gets it back here.
    if (v.value(QStringLiteral("FontItalic")).toBool())
        FontItalic = true;
}

void CommonDlg::ShowPrinter()
{
    // Worked out once, so the request and the Qt dialog are given the same page limits.
    const CommonDlgRules::PageRange pages = CommonDlgRules::printerPages(FromPage, ToPage, Min, Max);
    QPrinter *p = printer();
    Dialogs::Request request;
    request.kind = Dialogs::Request::Printer;
    request.title = DialogTitle.isEmpty() ? QStringLiteral("Print") : DialogTitle;
    request.values = {{QStringLiteral("Flags"), flags},
                      {QStringLiteral("FromPage"), pages.fromPage},
                      {QStringLiteral("ToPage"), pages.toPage},
                      {QStringLiteral("MinPage"), pages.minPage},
                      {QStringLiteral("MaxPage"), pages.maxPage},
                      {QStringLiteral("Copies"), Copies},
                      {QStringLiteral("PrinterName"), p->printerName()}};
    const Dialogs::Answer answer = Dialogs::Ask(request, [&] {
        // The dialog takes its starting values from the printer, so page range and copies are set
        // before it runs. A Copies value below 1 is raised to 1 for the printer.
        p->setFromTo(pages.fromPage, pages.toPage);
        p->setCopyCount(qMax(1, Copies));
        QPrintDialog dialog(p, owner());
        dialog.setWindowTitle(request.title);
        dialog.setMinMax(pages.minPage, pages.maxPage);
        if (dialog.exec() != QDialog::Accepted)
            return Dialogs::Answer{Dialogs::Cancel, {}, {}};
        return Dialogs::Answer{Dialogs::Ok, {},
                               {{QStringLiteral("PrinterName"), p->printerName()},
                                {QStringLiteral("Copies"), p->copyCount()},
                                {QStringLiteral("FromPage"), p->fromPage()},
                                {QStringLiteral("ToPage"), p->toPage()}}};
    });
    if (answer.result != Dialogs::Ok) {
        // As with the font dialog, a cancel does not throw; it is shown by flags being 0, and only
        // with CancelError set.
        if (CancelError)
            flags = 0;
        return;
    }
    const QVariantMap &v = answer.values;
    const QString chosen = v.value(QStringLiteral("PrinterName")).toString();
    // After the Qt dialog the printer already bears the chosen name and nothing happens here.
    // Another answer's name is looked up among the installed printers without regard to case, and
    // if none matches the printer stays as it was.
    if (!chosen.isEmpty() && chosen.toUpper() != p->printerName().toUpper()) {
        for (const QString &name : QPrinterInfo::availablePrinterNames())
            if (name.toUpper() == chosen.toUpper()) {
                p->setPrinterName(name);
                break;
            }
    }
    Copies = v.value(QStringLiteral("Copies"), Copies).toInt();
    p->setCopyCount(qMax(1, Copies));
}

void CommonDlg::ShowPageSetup()
{
    QPrinter *p = printer();
    Dialogs::Request request;
    request.kind = Dialogs::Request::PageSetup;
    request.title = QStringLiteral("Page Setup");
    const Dialogs::Answer answer = Dialogs::Ask(request, [&] {
        QPageSetupDialog dialog(p, m_window);
        // The dialog writes the page layout straight into the printer, so nothing has to be copied
        // back after OK.
        return Dialogs::Answer{dialog.exec() == QDialog::Accepted ? int(Dialogs::Ok) : int(Dialogs::Cancel), {}, {}};
    });
    if (answer.result != Dialogs::Ok)
        cancelled();
}

#include "moc_CommonDlg.cpp"
