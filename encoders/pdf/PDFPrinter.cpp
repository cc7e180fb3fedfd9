// The PDF writer: settings, document, pages, the file and its catalog.
#include "encoders/pdf/PDFPrinter.h"

#include "encoders/pdf/PdfPrinterInternal.h"
#include "encoders/pdf/StandardFontWidths.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

#include <cmath>

using namespace PdfPrinterInternal;

namespace {

// The folder whose .afm files describe the fonts: the folder of shipped files
// when it holds them, else the program's folder.
QString defaultFontFolder()
{
    // Candidates are tried in order: the TRO_SHIP_DIR folder, the application's folder, the
    // TRO_PROGRAM_DIR folder. The first one for which PdfFontMetrics::listFolder finds something
    // wins.
    QStringList candidates;
    const QString ship = qEnvironmentVariable("TRO_SHIP_DIR");
    if (!ship.isEmpty())
        candidates << ship;
    // applicationDirPath needs an application object, and a writer may be constructed before there
    // is one.
    if (QCoreApplication::instance())
        candidates << QCoreApplication::applicationDirPath();
    const QString programDir = qEnvironmentVariable("TRO_PROGRAM_DIR");
    if (!programDir.isEmpty())
        candidates << programDir;
    for (const QString &folder : candidates)
        if (!PdfFontMetrics::listFolder(folder).isEmpty())
            return folder;
    // When no candidate lists a font, the first is still returned. With no candidate at all the
    // result is null, so m_fontFolder stays empty and the next PDFInit searches again.
    return candidates.isEmpty() ? QString() : candidates.first();
}

}  // namespace

PDFPrinter::MessageHandler PDFPrinter::s_defaultHandler;

PDFPrinter::PDFPrinter()
{
    // Only the settings are made ready here; pages can be added after PDFBeginDoc has set m_open.
    PDFInit();
}

void PDFPrinter::setDefaultMessageHandler(MessageHandler handler)
{
    // The handler is looked up when a message is sent, so setting it also affects writers that
    // already exist and have no handler of their own.
    s_defaultHandler = std::move(handler);
}

void PDFPrinter::message(const QString &text, const QString &topic, bool critical)
{
    // A null topic gives an empty title. Any other topic gets the label appended, for example
    // "Layout Mode - PDFPrinter".
    const Message m{text, topic.isNull() ? QString() : topic + label(), critical};
    if (m_messageHandler)
        m_messageHandler(m);
    else if (s_defaultHandler)
        s_defaultHandler(m);
    else
        qWarning("%s: %s", qPrintable(m.title), qPrintable(m.text));
}

// The value is bounded before the cast because converting a double outside the range of int is
// undefined. With the default rounding mode 2.5 becomes 2 and 3.5 becomes 4.
int PDFPrinter::roundMargin(double v)
{
    // Margins are whole numbers; round half to even as the rest of the writer.
    return int(std::nearbyint(qBound(-2147483647.0, v, 2147483647.0)));
}

PDFPrinter::Format &PDFPrinter::slot(int index)
{
    // Slots count from 1 like pages, so a lower index is taken as 1.
    if (index < 1)
        index = 1;
    // Growing adds slots of 0 x 0, which the page routines read as "no format set". The resize can
    // move the vector, so a Format reference obtained earlier must not be used after a call with a
    // higher index.
    if (size_t(index) >= m_slots.size())
        m_slots.resize(size_t(index) + 1);
    return m_slots[size_t(index)];
}

// ---------------------------------------------------------------------------
// Settings

void PDFPrinter::PDFInit()
{
    // A folder given through PDFPathConfiguration is kept, so calling PDFInit after it loads the
    // font list of that folder.
    if (m_fontFolder.isEmpty())
        m_fontFolder = defaultFontFolder();
    const QStringList fonts = PdfFontMetrics::listFolder(m_fontFolder);
    // A folder without fonts leaves the previous list in place.
    if (!fonts.isEmpty())
        m_fonts = fonts;
    m_slots.clear();
    m_pages.clear();
    m_pictures.clear();
    m_slot = 1;
    m_pageNumber = 1;
    m_bold = m_italic = m_underline = false;
    // This is 72 / 2.54, the points in a centimetre, so the starting unit is the centimetre.
    m_k = 28.346456692913385;
    // 28.346 / 28.35 is just under 1 and rounds to a margin of 1. The cell margin below is 2.83
    // rounded to 3.
    const int margin = int(std::nearbyint(m_k / 28.35));
    m_leftMargin = m_topMargin = m_rightMargin = m_bottomMargin = margin;
    m_cellMargin = int(std::nearbyint(m_k * 0.1));
    m_lineWidth = 0.567;
    m_x = 1;
    m_y = 1;
    m_objectBuffer.clear();
    m_content.clear();
    // These are complete PDF operators: G sets the grey of strokes, g the grey of fills, and 0 is
    // black.
    m_lineColor = "0 G";
    m_fillColor = "0 g";
    m_textColor = "0 g";
    // Slot 1 has to be filled again after the clear above, as page 1 has no earlier page to
    // inherit from. The size is A4 in points.
    slot(1) = Format{595.28, 841.89};
    m_producer.clear();
    m_author.clear();
    m_creator.clear();
    m_keywords.clear();
    m_subject.clear();
}

void PDFPrinter::PDFSetViewerPreferences(int pViewerPref)
{
    m_viewerPrefs = pViewerPref;
    // The flag separates a value that was set from the initial 0; without it PDFEndDoc writes no
    // /ViewerPreferences.
    m_viewerPrefsSet = true;
}

void PDFPrinter::PDFFiligran(const QString &sFiligran)
{
    m_watermark = sFiligran;
    m_watermarkOn = true;
}

void PDFPrinter::PDFSetLayoutMode(int pLayoutMode)
{
    // An invalid mode is reported and replaced by 0, the single page layout.
    if (pLayoutMode < 0 || pLayoutMode > 3) {
        message(QStringLiteral("Layout incorrect : %1.\r\nLe Layout utilisé sera le layout simple.").arg(pLayoutMode),
                QStringLiteral("Layout Mode - "));
        pLayoutMode = 0;
    }
    m_layout = pLayoutMode;
}

void PDFPrinter::PDFSetUnit(int str_Unite)
{
    // Only the factor changes. Margins and the current position keep their numbers, so a margin of
    // 1 that meant a centimetre means a millimetre after a change to unit 1.
    switch (str_Unite) {
    case 0: m_k = 1; break;
    case 1: m_k = 72.0 / 25.4; break;
    case 2: m_k = 72.0 / 2.54; break;
    default:
        message(QStringLiteral("Code unité de mesure incorrect : %1.\r\nL'Unité de Mesure utilisée sera le centimètre.")
                    .arg(str_Unite),
                QStringLiteral("Code Unité de Mesure - "));
        m_k = 72.0 / 2.54;
        break;
    }
}

QString PDFPrinter::PDFGetUnit() const
{
    // Comparing doubles exactly works because PDFSetUnit assigns the results of these same
    // expressions.
    if (m_k == 1)
        return QStringLiteral("pt");
    if (m_k == 72.0 / 25.4)
        return QStringLiteral("mm");
    return QStringLiteral("cm");
}

void PDFPrinter::PDFOrientation(int str_Orientation)
{
    Format &f = slot(m_slot);
    // The size is rounded to whole points whichever orientation is asked for, so A4 becomes 595 x
    // 842.
    f.width = std::nearbyint(qBound(-32768.0, f.width, 32767.0));
    f.height = std::nearbyint(qBound(-32768.0, f.height, 32767.0));
    // 0 swaps whatever sides the slot has now: 595 x 842 becomes 842 x 595, and a second call with
    // 0 turns it back.
    if (str_Orientation == 0) {
        std::swap(f.width, f.height);
    } else if (str_Orientation != 1) {
        message(QStringLiteral("Code orientation de page incorrect : %1.\r\nL'Orientation de la page sera le mode portrait.")
                    .arg(str_Orientation),
                QStringLiteral("Type d'Orientation de Page - "));
    }
}

void PDFPrinter::PDFFormatPage(const QVariant &str_FormatPage)
{
    Format &f = slot(m_slot);
    const int type = str_FormatPage.typeId();
    // Only integer types select a preset. A double such as 1.0 is no preset code and ends at the
    // message and the A4 fallback below.
    if (type == QMetaType::Int || type == QMetaType::UInt || type == QMetaType::Short
        || type == QMetaType::UShort || type == QMetaType::LongLong || type == QMetaType::ULongLong) {
        // The presets are in points, whatever unit is in force. Code 3, for example, is 8.5 x 11
        // inches at 72 points each: 612 x 792.
        switch (str_FormatPage.toLongLong()) {
        case 0: f = {595.28, 841.89}; return;
        case 1: f = {841.89, 1190.55}; return;
        case 2: f = {420.94, 595.28}; return;
        case 3: f = {612, 792}; return;
        case 4: f = {612, 1008}; return;
        default:
            message(QStringLiteral("Code format de page incorrect : %1.\r\nLe Format de page utilisé sera le format A4.")
                        .arg(str_FormatPage.toLongLong()),
                    QStringLiteral("Format de Page - "));
            f = {595.28, 841.89};
            return;
        }
    }
    // A list must hold exactly two finite numbers, width then height in points. Otherwise okW or
    // okH stays false, or the finite test fails, and control falls through to the A4 fallback.
    if (str_FormatPage.canConvert<QVariantList>() && type != QMetaType::QString) {
        const QVariantList pair = str_FormatPage.toList();
        bool okW = false, okH = false;
        const double w = pair.size() == 2 ? pair[0].toDouble(&okW) : 0;
        const double h = pair.size() == 2 ? pair[1].toDouble(&okH) : 0;
        if (okW && okH && std::isfinite(w) && std::isfinite(h)) {
            f = {w, h};
            return;
        }
    }
    message(QStringLiteral("Code format de page incorrect : %1.\r\nLe Format de page utilisé sera le format A4")
                .arg(str_FormatPage.toString()),
            QStringLiteral("Format de Page - "));
    f = {595.28, 841.89};
}

void PDFPrinter::PDFFileName(const QString &str_FileName)
{
    m_fileName = str_FileName;
    // The output path is the name as given, with the separators of this system.
    const QString path = QDir::fromNativeSeparators(str_FileName);
    // An empty name changes m_fileName but leaves the earlier output path in force.
    if (!path.isEmpty()) {
        // "out/a.pdf" gives cut 3, folder "out/" and file "a.pdf". Without a slash cut is -1, so
        // the folder is empty and the file is the whole path.
        const qsizetype cut = path.lastIndexOf(QLatin1Char('/'));
        m_outputPath = path;
        m_folderPart = path.left(cut + 1);
        m_filePart = path.mid(cut + 1);
    }
    // This discards the file text assembled so far, so the name has to be set before PDFBeginDoc
    // writes the information object.
    m_file.text().clear();
}

void PDFPrinter::PDFPageHeight(double in_PageHeight)
{
    // The height is in points and is not multiplied by m_k; ty() subtracts from it to turn y
    // around.
    slot(m_slot).height = in_PageHeight;
}

void PDFPrinter::PDFPageWidth(double in_PageWidth)
{
    slot(m_slot).width = in_PageWidth;
}

double PDFPrinter::PDFGetPageHeight() const
{
    // A const getter cannot call slot(), which may grow the vector, so a missing slot reads as 0.
    return size_t(m_slot) < m_slots.size() ? m_slots[size_t(m_slot)].height : 0;
}

double PDFPrinter::PDFGetPageWidth() const
{
    return size_t(m_slot) < m_slots.size() ? m_slots[size_t(m_slot)].width : 0;
}

void PDFPrinter::PDFSetMargins(int in_left, int in_top, int in_right, int in_bottom)
{
    m_leftMargin = in_left;
    m_topMargin = in_top;
    // -1 stands for "as on the opposite side": margins 10 and 15 alone give 10 on the right and 15
    // at the bottom.
    m_rightMargin = in_right == -1 ? in_left : in_right;
    m_bottomMargin = in_bottom == -1 ? in_top : in_bottom;
}

int PDFPrinter::PDFGetX() const
{
    return int(std::nearbyint(qBound(-2147483647.0, m_x, 2147483647.0)));
}

int PDFPrinter::PDFGetY() const
{
    return int(std::nearbyint(qBound(-2147483647.0, m_y, 2147483647.0)));
}

// ---------------------------------------------------------------------------
// Document and pages

void PDFPrinter::PDFBeginDoc()
{
    m_pageNumber = 1;
    m_nbPage = 1;
    m_pictures.clear();
    // Two records, because index 0 is unused and page 1 starts at once.
    m_pages.assign(2, PageRecord{});
    m_objectBuffer.clear();
    m_lastError.clear();
    m_open = true;
    m_file.begin("1.3");

    // Object 1: the document information dictionary (14.3.3).
    m_file.beginObject();
    // t refers to the file's own text, so each line appended to it goes straight into the
    // document.
    QByteArray &t = m_file.text();
    line(t, "<<");
    line(t, "/Producer " + PdfFormat::textString(m_producer));
    line(t, "/Author " + PdfFormat::textString(m_author));
    // The time is local time, written without an offset from UTC.
    line(t, "/CreationDate (D:" + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + ")");
    line(t, "/Creator " + PdfFormat::textString(m_creator));
    line(t, "/Keywords " + PdfFormat::textString(m_keywords));
    line(t, "/Subject " + PdfFormat::textString(m_subject));
    line(t, "/Title " + PdfFormat::textString(m_title));
    line(t, "/ModDate ()");
    line(t, ">>");
    line(t, "endobj");

    openContentObject();
    m_content.clear();
    m_content.reserve(16 * 1024);
}

// The content object of the page being drawn is assembled when the page is
// closed: its number is the next one, its length the object after it.
void PDFPrinter::openContentObject()
{
    m_content.clear();
}

void PDFPrinter::closeContentObject(bool markers)
{
    // The length is taken before m_content is cleared, because it is written only after the
    // stream.
    const qsizetype length = m_content.size();
    // The stream names number + 1 as its length object, so no other object may begin between the
    // two. For page 3 these are objects 6 and 7.
    const int number = m_file.beginObject();
    QByteArray &t = m_file.text();
    t.append("<< /Length ");
    PdfFormat::appendInt(t, number + 1);
    t.append(" 0 R >>\r\nstream\r\n");
    m_file.appendBlock(m_content.bytes().data(), m_content.size());
    t.append("endstream\r\nendobj\r\n");
    // A line starting with % is a comment in PDF, so the markers do not affect how the page is
    // shown.
    if (markers)
        t.append("%FIN_OBJ/%\r\n");
    m_content.clear();

    // Its length object (7.3.10: an indirect /Length).
    m_file.beginObject(markers ? QByteArrayView("%DEBUT_OBJ/%") : QByteArrayView());
    PdfFormat::appendInt(t, length);
    t.append("\r\nendobj\r\n");
    if (markers)
        t.append("%FIN_OBJ/%\r\n");
}

void PDFPrinter::PDFEndPage()
{
    // From here on the format setters act on the next page.
    ++m_slot;
    Format &next = slot(m_slot);
    // A slot still at 0 x 0 takes over the format of the page just ended. The reference stays
    // valid because slot(m_slot - 1) never needs to grow the vector.
    if (next.width == 0 && next.height == 0)
        next = slot(m_slot - 1);
    drawWatermark();
}

void PDFPrinter::PDFNewPage()
{
    if (!m_open)
        return;  // no document to add a page to
    m_x = m_leftMargin;
    m_y = m_topMargin;
    ++m_pageNumber;
    if (size_t(m_pageNumber) >= m_pages.size())
        m_pages.resize(size_t(m_pageNumber) + 1);
    m_pages[size_t(m_pageNumber)].links.clear();
    // A caller that skipped PDFEndPage still gets a format for the new page.
    if (m_slot < m_pageNumber) {
        // After PDFEndPage the slot already equals the new page number and this branch is skipped.
        m_slot = m_pageNumber;
        Format &next = slot(m_slot);
        if (next.width == 0 && next.height == 0)
            next = slot(m_slot - 1);
    }
    // The finished page must go to the file before drawing starts on the new one, since both use
    // m_content. The watermark therefore comes after openContentObject.
    closeContentObject(true);
    openContentObject();
    m_content.line("%DEBUT_OBJ/%");
    drawWatermark();
}

bool PDFPrinter::PDFEndDoc(const QString &mPDFfile, bool ShowInReader)
{
    // Finishing twice, or without a beginning, would write a broken file.
    if (!m_open) {
        m_lastError = QStringLiteral("PDFEndDoc without PDFBeginDoc");
        return false;
    }
    // Cleared before anything is written, so a second call is refused even when saving the file
    // fails.
    m_open = false;
    drawWatermark();
    closeContentObject(false);

    const int n = m_pageNumber;
    m_nbPage = n;
    QByteArray &t = m_file.text();

    // Numbers of the objects still to come.
    const int firstFont = m_file.lastObjectNumber() + 1;
    const int fontCount = int(m_fonts.size());
    const int tree = firstFont + fontCount;
    const int resources = tree + 1;
    const int firstImage = resources + 1;
    const int imageCount = int(m_pictures.size());
    const int firstPage = firstImage + imageCount;
    const int firstBookmark = firstPage + n;
    // Bookmarks alone are not enough: the switch must be on as well, otherwise they are left out
    // of the file and of the numbering.
    const bool outlines = m_useOutlines && !m_bookmarks.empty();
    const int outlineRoot = firstBookmark + int(m_bookmarks.size());
    const int catalog = outlines ? outlineRoot + 1 : firstBookmark;

    // Fonts: standard Type 1 fonts, not embedded (9.6.2.2).
    for (int i = 0; i < fontCount; ++i) {
        m_file.beginObject();
        line(t, "<< /Type /Font");
        line(t, "/Subtype /Type1");
        // The resource dictionary below lists the fonts under the same names, F1 for the first
        // entry of m_fonts.
        line(t, "/Name /F" + QByteArray::number(i + 1));
        line(t, "/BaseFont /" + m_fonts[i].toLatin1());
        line(t, "/Encoding /WinAnsiEncoding");
        line(t, ">>");
        line(t, "endobj");
    }

    // Page tree (7.7.3.2).
    m_file.beginObject("%DEBUT_OBJ/%");
    // Room for about 300 bytes per page plus 4096 spares repeated copying of a large text; for 10
    // pages that is 7096 bytes.
    if (t.capacity() < t.size() + qsizetype(n) * 300 + 4096)
        t.reserve(t.size() + qsizetype(n) * 300 + 4096);
    line(t, "<< /Type /Pages");
    line(t, "/Kids [");
    for (int k = 1; k <= n; ++k)
        line(t, ref(firstPage + k - 1));
    line(t, "]");
    line(t, "/Count " + QByteArray::number(n));
    line(t, ">>");
    line(t, "endobj");

    // Resources shared by every page (7.8.3).
    m_file.beginObject();
    line(t, "<< /ProcSet [ /PDF /Text /ImageC]");
    line(t, "/XObject << ");
    for (int i = 1; i <= imageCount; ++i)
        line(t, "/ImgJPEG" + QByteArray::number(i) + ' ' + ref(firstImage + i - 1));
    line(t, ">>");
    line(t, "/Font << ");
    for (int i = 1; i <= fontCount; ++i)
        line(t, "/F" + QByteArray::number(i) + ' ' + ref(firstFont + i - 1) + ' ');
    line(t, ">>");
    line(t, ">>");
    line(t, "endobj");

    // Pictures: the JPEG bytes unchanged in a DCTDecode image (8.9.5).
    for (int i = 0; i < imageCount; ++i) {
        const PdfJpegInfo &pic = m_pictures[size_t(i)];
        m_file.beginObject();
        line(t, "<</Type /XObject");
        line(t, "/Subtype /Image");
        line(t, "/Filter [/DCTDecode ]");
        line(t, "/Width " + QByteArray::number(pic.width));
        line(t, "/Height " + QByteArray::number(pic.height));
        line(t, "/ColorSpace /" + pic.colorSpace.toLatin1());
        line(t, "/BitsPerComponent " + QByteArray::number(pic.bitsPerComponent));
        line(t, "/Length " + QByteArray::number(pic.data.size()));
        line(t, "/Name /ImgJPEG" + QByteArray::number(i + 1) + ">>");
        line(t, "stream");
        m_file.appendBlock(pic.data.constData(), pic.data.size());
        // This line break follows the picture data and is not counted in /Length.
        t.append("\r\n");
        line(t, "endstream");
        line(t, "endobj");
    }
    // The picture bytes are in the file text now and can be released; imageCount keeps their
    // number.
    m_pictures.clear();

    // Page objects (7.7.3.3), with their link annotations (12.5.6.5).
    if (m_pages.size() < size_t(n) + 1)
        m_pages.resize(size_t(n) + 1);
    for (int k = 1; k <= n; ++k) {
        // Going upwards lets a format pass along a chain: if pages 2 and 3 have none, page 2 takes
        // that of page 1 and page 3 then takes it from page 2.
        if (k > 1) {
            Format &f = slot(k);
            if (f.width == 0 && f.height == 0)
                f = slot(k - 1);
        }
        const Format f = slot(k);
        m_file.beginObject();
        line(t, "<< /Type /Page");
        line(t, "/Parent " + ref(tree));
        t.append("/MediaBox [ 0 0 ");
        PdfFormat::appendShortest(t, f.width);
        t.append(' ');
        PdfFormat::appendShortest(t, f.height);
        t.append("]\r\n");
        line(t, "/Resources " + ref(resources));
        const std::vector<LinkRecord> &links = m_pages[size_t(k)].links;
        if (!links.empty()) {
            t.append("/Annots [");
            for (const LinkRecord &l : links) {
                t.append("<</Type /Annot /Subtype /Link /Rect [");
                PdfFormat::appendShortest(t, l.x);
                t.append(' ');
                PdfFormat::appendShortest(t, l.y);
                t.append(' ');
                PdfFormat::appendShortest(t, l.x + l.w);
                t.append(' ');
                // PDF's y axis points up, so the lower edge of the link is y minus its height.
                PdfFormat::appendShortest(t, l.y - l.h);
                t.append("] /Border [0 0 0] /A <</S /URI /URI (");
                // The target stands inside a PDF string in parentheses, where an unescaped
                // parenthesis or backslash would be misread.
                PdfFormat::appendEscaped(t, PdfFormat::toWinAnsi(l.target));
                t.append(")>>>>\r\n");
            }
            line(t, "]");
        }
        // Object 1 is the information dictionary and each page wrote a stream and its length, so
        // the stream of page k is object 2k.
        line(t, "/Contents " + ref(2 * k));
        line(t, ">>");
        line(t, "endobj");
        line(t, "%FIN_OBJ/%");
    }

    // The catalog's number counts one object for each bookmark plus the root, so writeOutlines has
    // to write exactly that many.
    if (outlines)
        writeOutlines(firstBookmark);

    // Catalog (7.7.2).
    m_file.beginObject();
    line(t, "<<");
    line(t, "/Type /Catalog");
    line(t, "/Pages " + ref(tree));
    // 0 fits the page, 1 fits its width and 2 shows it at full size. Any other value is a
    // percentage: 150 becomes a factor of 1.5.
    switch (m_zoom) {
    case 0: line(t, "/OpenAction [" + ref(firstPage) + " /Fit]"); break;
    case 1: line(t, "/OpenAction [" + ref(firstPage) + " /FitH null]"); break;
    case 2: line(t, "/OpenAction [" + ref(firstPage) + " /XYZ null null 1]"); break;
    default: line(t, "/OpenAction [" + ref(firstPage) + " /XYZ null null " + num2(m_zoom / 100.0) + "]"); break;
    }
    // Mode 3 is accepted by PDFSetLayoutMode but writes no /PageLayout, which leaves the choice to
    // the reader.
    switch (m_layout) {
    case 0: line(t, "/PageLayout /SinglePage"); break;
    case 1: line(t, "/PageLayout /OneColumn"); break;
    case 2: line(t, "/PageLayout /TwoColumnLeft"); break;
    default: break;
    }
    // A dictionary holds each key once: with outlines the outline pane wins.
    if (m_useThumbs && !outlines)
        line(t, "/PageMode /UseThumbs");
    if (outlines) {
        line(t, "/Outlines " + ref(outlineRoot));
        line(t, "/PageMode /UseOutlines");
    }
    if (m_viewerPrefsSet) {
        // Each decimal digit switches on one preference, in any order: 16 hides the toolbar and
        // shows the document title.
        const QByteArray digits = QByteArray::number(m_viewerPrefs);
        line(t, "/ViewerPreferences<<");
        if (digits.contains('2')) line(t, "/HideMenubar true");
        if (digits.contains('1')) line(t, "/HideToolbar true");
        if (digits.contains('3')) line(t, "/HideWindowUI true");
        if (digits.contains('6')) line(t, "/DisplayDocTitle true");
        if (digits.contains('5')) line(t, "/CenterWindow true");
        if (digits.contains('4')) line(t, "/FitWindow true");
        line(t, ">>");
    }
    line(t, ">>");
    line(t, "endobj");
    // Catches a mismatch between the numbers planned above and the objects written; builds with
    // QT_NO_DEBUG leave the test out.
    Q_ASSERT(m_file.lastObjectNumber() == catalog);

    m_file.finish(catalog, 1);

    // Writing the file, replacing any file of that name.
    const auto writeFile = [this, &t](const QString &path) {
        QSaveFile out(path);
        // QSaveFile writes to a temporary file and puts it in place only at commit, so a failed
        // write leaves an existing file untouched.
        if (!out.open(QIODevice::WriteOnly) || out.write(t) != t.size() || !out.commit()) {
            m_lastError = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), out.errorString());
            return false;
        }
        return true;
    };
    bool written = true;
    if (!m_outputPath.isEmpty())
        written = writeFile(m_outputPath);
    // The second copy is tried only when the first succeeded; with neither path set, written stays
    // true.
    if (written && !mPDFfile.isEmpty())
        written = writeFile(mPDFfile);

    // Without the reader no message is shown; the caller learns of a failure from the result and
    // lastError().
    if (!ShowInReader)
        return written;
    if (!written) {
        // PDFConfirm decides only whether the failure is shown; false is returned either way.
        if (m_confirm)
            message(QStringLiteral("PDF problem.\r\n") + m_lastError, QStringLiteral("PDF creator- "));
        return false;
    }
    // Only the file named through PDFFileName is opened; a document saved just to mPDFfile ends
    // here.
    if (!m_view || m_outputPath.isEmpty())
        return true;
    // The reader is the program the desktop associates with PDF files.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    // A reader that cannot be started is no failure, since the file is already saved: the user is
    // told its name in a non-critical message and the result is true.
    if (opener.isEmpty() || !QProcess::startDetached(opener, {m_outputPath}, m_folderPart)) {
        message(QStringLiteral("Your receipt is saved as ") + m_fileName,
                QCoreApplication::applicationName(), false);
        return true;
    }
    return true;
}
