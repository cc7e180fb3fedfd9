#include "encoders/pdf/PDFPrinter.h"

#include "encoders/pdf/PdfFormat.h"
#include "encoders/pdf/StandardFontWidths.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

#include <cmath>

namespace {

// The folder whose .afm files describe the fonts: the folder of shipped files
// when it holds them, else the program's folder.
QString defaultFontFolder()
{
    QStringList candidates;
    const QString ship = qEnvironmentVariable("TRO_SHIP_DIR");
    if (!ship.isEmpty())
        candidates << ship;
    if (QCoreApplication::instance())
        candidates << QCoreApplication::applicationDirPath();
    const QString programDir = qEnvironmentVariable("TRO_PROGRAM_DIR");
    if (!programDir.isEmpty())
        candidates << programDir;
    for (const QString &folder : candidates)
        if (!PdfFontMetrics::listFolder(folder).isEmpty())
            return folder;
    return candidates.isEmpty() ? QString() : candidates.first();
}

QByteArray num2(double v)
{
    return PdfFormat::fixed(v, 2);
}

QByteArray ref(int object)
{
    return QByteArray::number(object) + " 0 R";
}

void line(QByteArray &out, QByteArrayView text)
{
    out.append(text).append("\r\n", 2);
}

QByteArray colorComponents(int r, int g, int b)
{
    std::string out;
    PdfFormat::appendFixed(out, r / 255.0, 3);
    out.push_back(' ');
    PdfFormat::appendFixed(out, g / 255.0, 3);
    out.push_back(' ');
    PdfFormat::appendFixed(out, b / 255.0, 3);
    return QByteArray(out.data(), qsizetype(out.size()));
}

}  // namespace

PDFPrinter::MessageHandler PDFPrinter::s_defaultHandler;

PDFPrinter::PDFPrinter()
{
    PDFInit();
}

void PDFPrinter::setDefaultMessageHandler(MessageHandler handler)
{
    s_defaultHandler = std::move(handler);
}

void PDFPrinter::message(const QString &text, const QString &topic, bool critical)
{
    const Message m{text, topic.isNull() ? QString() : topic + label(), critical};
    if (m_messageHandler)
        m_messageHandler(m);
    else if (s_defaultHandler)
        s_defaultHandler(m);
    else
        qWarning("%s: %s", qPrintable(m.title), qPrintable(m.text));
}

int PDFPrinter::roundMargin(double v)
{
    // Margins are whole numbers; round half to even as the rest of the writer.
    return int(std::nearbyint(qBound(-2147483647.0, v, 2147483647.0)));
}

PDFPrinter::Format &PDFPrinter::slot(int index)
{
    if (index < 1)
        index = 1;
    if (size_t(index) >= m_slots.size())
        m_slots.resize(size_t(index) + 1);
    return m_slots[size_t(index)];
}

// ---------------------------------------------------------------------------
// Settings

void PDFPrinter::PDFInit()
{
    if (m_fontFolder.isEmpty())
        m_fontFolder = defaultFontFolder();
    const QStringList fonts = PdfFontMetrics::listFolder(m_fontFolder);
    if (!fonts.isEmpty())
        m_fonts = fonts;
    m_slots.clear();
    m_pages.clear();
    m_pictures.clear();
    m_slot = 1;
    m_pageNumber = 1;
    m_bold = m_italic = m_underline = false;
    m_k = 28.346456692913385;
    const int margin = int(std::nearbyint(m_k / 28.35));
    m_leftMargin = m_topMargin = m_rightMargin = m_bottomMargin = margin;
    m_cellMargin = int(std::nearbyint(m_k * 0.1));
    m_lineWidth = 0.567;
    m_x = 1;
    m_y = 1;
    m_objectBuffer.clear();
    m_content.clear();
    m_lineColor = "0 G";
    m_fillColor = "0 g";
    m_textColor = "0 g";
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
    m_viewerPrefsSet = true;
}

void PDFPrinter::PDFFiligran(const QString &sFiligran)
{
    m_watermark = sFiligran;
    m_watermarkOn = true;
}

void PDFPrinter::PDFSetLayoutMode(int pLayoutMode)
{
    if (pLayoutMode < 0 || pLayoutMode > 3) {
        message(QStringLiteral("Layout incorrect : %1.\r\nLe Layout utilisé sera le layout simple.").arg(pLayoutMode),
                QStringLiteral("Layout Mode - "));
        pLayoutMode = 0;
    }
    m_layout = pLayoutMode;
}

void PDFPrinter::PDFSetUnit(int str_Unite)
{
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
    if (m_k == 1)
        return QStringLiteral("pt");
    if (m_k == 72.0 / 25.4)
        return QStringLiteral("mm");
    return QStringLiteral("cm");
}

void PDFPrinter::PDFOrientation(int str_Orientation)
{
    Format &f = slot(m_slot);
    f.width = std::nearbyint(qBound(-32768.0, f.width, 32767.0));
    f.height = std::nearbyint(qBound(-32768.0, f.height, 32767.0));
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
    if (type == QMetaType::Int || type == QMetaType::UInt || type == QMetaType::Short
        || type == QMetaType::UShort || type == QMetaType::LongLong || type == QMetaType::ULongLong) {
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
    if (!path.isEmpty()) {
        const qsizetype cut = path.lastIndexOf(QLatin1Char('/'));
        m_outputPath = path;
        m_folderPart = path.left(cut + 1);
        m_filePart = path.mid(cut + 1);
    }
    m_file.text().clear();
}

void PDFPrinter::PDFPageHeight(double in_PageHeight)
{
    slot(m_slot).height = in_PageHeight;
}

void PDFPrinter::PDFPageWidth(double in_PageWidth)
{
    slot(m_slot).width = in_PageWidth;
}

double PDFPrinter::PDFGetPageHeight() const
{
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
    m_pages.assign(2, PageRecord{});
    m_objectBuffer.clear();
    m_lastError.clear();
    m_file.begin("1.3");

    // Object 1: the document information dictionary (14.3.3).
    m_file.beginObject();
    QByteArray &t = m_file.text();
    line(t, "<<");
    line(t, "/Producer " + PdfFormat::textString(m_producer));
    line(t, "/Author " + PdfFormat::textString(m_author));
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
    const qsizetype length = m_content.size();
    const int number = m_file.beginObject();
    QByteArray &t = m_file.text();
    t.append("<< /Length ");
    PdfFormat::appendInt(t, number + 1);
    t.append(" 0 R >>\r\nstream\r\n");
    m_file.appendBlock(m_content.bytes().data(), m_content.size());
    t.append("endstream\r\nendobj\r\n");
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
    ++m_slot;
    Format &next = slot(m_slot);
    if (next.width == 0 && next.height == 0)
        next = slot(m_slot - 1);
    drawWatermark();
}

void PDFPrinter::PDFNewPage()
{
    m_x = m_leftMargin;
    m_y = m_topMargin;
    ++m_pageNumber;
    if (size_t(m_pageNumber) >= m_pages.size())
        m_pages.resize(size_t(m_pageNumber) + 1);
    m_pages[size_t(m_pageNumber)].links.clear();
    // A caller that skipped PDFEndPage still gets a format for the new page.
    if (m_slot < m_pageNumber) {
        m_slot = m_pageNumber;
        Format &next = slot(m_slot);
        if (next.width == 0 && next.height == 0)
            next = slot(m_slot - 1);
    }
    closeContentObject(true);
    openContentObject();
    m_content.line("%DEBUT_OBJ/%");
    drawWatermark();
}

bool PDFPrinter::PDFEndDoc(const QString &mPDFfile, bool ShowInReader)
{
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
    const bool outlines = m_useOutlines && !m_bookmarks.empty();
    const int outlineRoot = firstBookmark + int(m_bookmarks.size());
    const int catalog = outlines ? outlineRoot + 1 : firstBookmark;

    // Fonts: standard Type 1 fonts, not embedded (9.6.2.2).
    for (int i = 0; i < fontCount; ++i) {
        m_file.beginObject();
        line(t, "<< /Type /Font");
        line(t, "/Subtype /Type1");
        line(t, "/Name /F" + QByteArray::number(i + 1));
        line(t, "/BaseFont /" + m_fonts[i].toLatin1());
        line(t, "/Encoding /WinAnsiEncoding");
        line(t, ">>");
        line(t, "endobj");
    }

    // Page tree (7.7.3.2).
    m_file.beginObject("%DEBUT_OBJ/%");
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
        t.append("\r\n");
        line(t, "endstream");
        line(t, "endobj");
    }
    m_pictures.clear();

    // Page objects (7.7.3.3), with their link annotations (12.5.6.5).
    if (m_pages.size() < size_t(n) + 1)
        m_pages.resize(size_t(n) + 1);
    for (int k = 1; k <= n; ++k) {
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
                PdfFormat::appendShortest(t, l.y - l.h);
                t.append("] /Border [0 0 0] /A <</S /URI /URI (");
                PdfFormat::appendEscaped(t, PdfFormat::toWinAnsi(l.target));
                t.append(")>>>>\r\n");
            }
            line(t, "]");
        }
        line(t, "/Contents " + ref(2 * k));
        line(t, ">>");
        line(t, "endobj");
        line(t, "%FIN_OBJ/%");
    }

    if (outlines)
        writeOutlines(firstBookmark);

    // Catalog (7.7.2).
    m_file.beginObject();
    line(t, "<<");
    line(t, "/Type /Catalog");
    line(t, "/Pages " + ref(tree));
    switch (m_zoom) {
    case 0: line(t, "/OpenAction [" + ref(firstPage) + " /Fit]"); break;
    case 1: line(t, "/OpenAction [" + ref(firstPage) + " /FitH null]"); break;
    case 2: line(t, "/OpenAction [" + ref(firstPage) + " /XYZ null null 1]"); break;
    default: line(t, "/OpenAction [" + ref(firstPage) + " /XYZ null null " + num2(m_zoom / 100.0) + "]"); break;
    }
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
    Q_ASSERT(m_file.lastObjectNumber() == catalog);

    m_file.finish(catalog, 1);

    // Writing the file, replacing any file of that name.
    const auto writeFile = [this, &t](const QString &path) {
        QSaveFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(t) != t.size() || !out.commit()) {
            m_lastError = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), out.errorString());
            return false;
        }
        return true;
    };
    bool written = true;
    if (!m_outputPath.isEmpty())
        written = writeFile(m_outputPath);
    if (written && !mPDFfile.isEmpty())
        written = writeFile(mPDFfile);

    if (!ShowInReader)
        return written;
    if (!written) {
        if (m_confirm)
            message(QStringLiteral("PDF problem.\r\n") + m_lastError, QStringLiteral("PDF creator- "));
        return false;
    }
    if (!m_view || m_outputPath.isEmpty())
        return true;
    // The reader is the program the desktop associates with PDF files.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty() || !QProcess::startDetached(opener, {m_outputPath}, m_folderPart)) {
        message(QStringLiteral("Your receipt is saved as ") + m_fileName,
                QCoreApplication::applicationName(), false);
        return true;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Outlines (12.3.3)

QVariant PDFPrinter::PDFSetBookmark(const QString &str_Text, int iLevel, double y)
{
    Bookmark b;
    b.title = str_Text;
    b.level = iLevel;
    b.y = y == -1 ? m_y : y;
    b.page = m_pageNumber;
    m_bookmarks.push_back(b);
    return QVariant();
}

void PDFPrinter::writeOutlines(int q)
{
    const int m = int(m_bookmarks.size());
    for (Bookmark &b : m_bookmarks)
        b.parent = b.prev = b.next = b.first = b.last = -1;
    // One pass in list order with the latest bookmark of each level. A level
    // deeper than one below the previous bookmark is taken as one below it,
    // so that every bookmark has a parent.
    std::vector<int> latest;
    int previousLevel = 0;
    int lastTop = 0;
    for (int i = 0; i < m; ++i) {
        Bookmark &b = m_bookmarks[size_t(i)];
        int l = qMax(0, b.level);
        if (i == 0)
            l = 0;
        else if (l > previousLevel + 1)
            l = previousLevel + 1;
        if (l > 0) {
            const int parent = latest[size_t(l - 1)];
            b.parent = parent;
            m_bookmarks[size_t(parent)].last = i;
            if (l > previousLevel)
                m_bookmarks[size_t(parent)].first = i;
        } else {
            b.parent = m;
            lastTop = i;
        }
        if (l <= previousLevel && i > 0) {
            const int p = latest[size_t(l)];
            m_bookmarks[size_t(p)].next = i;
            b.prev = p;
        }
        latest.resize(size_t(l) + 1);
        latest[size_t(l)] = i;
        previousLevel = l;
    }
    QByteArray &t = m_file.text();
    const int firstPage = q - m_pageNumber;
    for (int i = 0; i < m; ++i) {
        const Bookmark &b = m_bookmarks[size_t(i)];
        m_file.beginObject();
        line(t, "<</Title " + PdfFormat::textString(b.title));
        line(t, "/Parent " + ref(q + b.parent));
        if (b.prev >= 0) line(t, "/Prev " + ref(q + b.prev));
        if (b.next >= 0) line(t, "/Next " + ref(q + b.next));
        if (b.first >= 0) line(t, "/First " + ref(q + b.first));
        if (b.last >= 0) line(t, "/Last " + ref(q + b.last));
        const int page = qBound(1, b.page, m_pageNumber);
        line(t, "/Dest [" + ref(firstPage + page - 1) + " /XYZ 0 " + num2(slot(page).height - b.y * m_k) + " null]");
        line(t, "/Count 0>>");
        line(t, "endobj");
    }
    m_file.beginObject();
    line(t, "<</Type /Outlines /First " + ref(q));
    line(t, "/Last " + ref(q + lastTop) + ">>");
    line(t, "endobj");
}

// ---------------------------------------------------------------------------
// Fonts and text

void PDFPrinter::PDFLoadAfm(const QString &sPathAFM)
{
    const QStringList fonts = PdfFontMetrics::listFolder(sPathAFM);
    if (fonts.isEmpty())
        return;
    m_fonts = fonts;
    m_fontFolder = sPathAFM;
}

void PDFPrinter::PDFSetFont(int str_Fontname, int in_FontSize, int str_Style)
{
    m_italic = false;
    m_bold = false;
    if (str_Style >= 0 && str_Style <= 7) {
        m_italic = str_Style & 1;
        m_bold = str_Style & 2;
        if (str_Style & 4)
            m_underline = true;
    }
    const QString digits = QString::number(str_Style);
    if (digits.contains(QLatin1Char('1'))) m_italic = true;
    if (digits.contains(QLatin1Char('2'))) m_bold = true;
    if (digits.contains(QLatin1Char('4'))) m_underline = true;

    static const char *const families[] = {"Helvetica", "Courier", "Times", "Symbol", "ZapfDingbats"};
    if (str_Fontname < 0 || str_Fontname > 4) {
        message(QStringLiteral("Nom de font incorrecte : %1.\r\nLa font utilisée sera Times New Roman non gras , non italique.")
                    .arg(str_Fontname),
                QStringLiteral("Nom de Font - "));
        m_italic = m_bold = false;
        m_fontName = QStringLiteral("Times-Roman");
    } else if (str_Fontname >= 3) {
        // Symbol and ZapfDingbats have no bold or slanted standard faces: a
        // style keeps the one face there is.
        m_fontName = QLatin1String(families[str_Fontname]);
    } else {
        QString name = QLatin1String(families[str_Fontname]);
        const bool times = str_Fontname == 2;
        if (m_bold && m_italic)
            name += times ? QLatin1String("-BoldItalic") : QLatin1String("-BoldOblique");
        else if (m_bold)
            name += QLatin1String("-Bold");
        else if (m_italic)
            name += times ? QLatin1String("-Italic") : QLatin1String("-Oblique");
        else if (times)
            name += QLatin1String("-Roman");
        m_fontName = name;
    }
    m_fontSize = qBound(-32768, in_FontSize, 32767);
}

double PDFPrinter::PDFGetStringWidth(const QString &str_Txt, const QString &str_FName, int in_FSize)
{
    QString font = str_FName.isEmpty() ? m_fontName : str_FName;
    if (font.isEmpty())
        font = QStringLiteral("Times-Roman");
    return m_metrics.textWidth(m_fontFolder, font, PdfFormat::toWinAnsi(str_Txt), in_FSize);
}

// The resource number of the current font. A font the folder does not list
// joins the font list, so that every page refers to a font the file defines.
int PDFPrinter::fontResource()
{
    if (m_fontName.isEmpty())
        m_fontName = QStringLiteral("Times-Roman");
    qsizetype index = m_fonts.indexOf(m_fontName);
    if (index < 0) {
        m_fonts.append(m_fontName);
        index = m_fonts.size() - 1;
    }
    return int(index) + 1;
}

void PDFPrinter::PDFTextOut(const QString &str_Text, double x, double y, int pAllign, float pWidth)
{
    writeText(str_Text, x, y, pAllign, pWidth, m_wordSpacing);
}

void PDFPrinter::writeText(const QString &text, double x, double y, int align, double width, double wordSpacing)
{
    if (m_fontName.isEmpty())
        m_fontName = QStringLiteral("Times-Roman");
    const QByteArray bytes = PdfFormat::toWinAnsi(text);
    if (x == 0)
        x = m_x;
    if (y == 0)
        y = m_y;
    // Widths are in points; coordinates in the unit in force.
    double tw = m_metrics.textWidth(m_fontFolder, m_fontName, bytes, m_fontSize);
    if (align == 1)
        x = x + width - tw / m_k;
    else if (align == 2)
        x = x + width / 2 - tw / m_k / 2;
    const int resource = fontResource();
    if (m_fontSize == 0)
        m_fontSize = 10;
    const double H = pageHeight();

    PdfContentStream &c = m_content;
    c.add("q ").add(m_textColor).add(' ').endLine();
    c.line("%DEBUT_TEXT/%");
    c.line("BT");
    if (m_rotation != 0) {
        const double a = m_rotation * 3.1416 / 180;
        c.num(std::cos(a), 5).add(' ').num(std::sin(a), 5).add(' ').num(-std::sin(a), 5).add(' ').num(std::cos(a), 5);
        c.add(' ').num(x * m_k).add(' ').num(H - y * m_k).add(" Tm").endLine();
        m_rotation = 0;
    } else {
        c.num((x + m_leftMargin) * m_k).add(' ').num(H - y * m_k).add(" Td").endLine();
    }
    c.add("/F").integer(resource).add(' ').num(m_fontSize).add(" Tf").endLine();
    c.add('(');
    PdfFormat::appendEscaped(c.bytes(), bytes);
    c.add(") Tj").endLine();
    c.line("ET");
    tw = m_metrics.textWidth(m_fontFolder, m_fontName, bytes, m_fontSize);
    if (m_underline) {
        const int blanks = int(bytes.count(' '));
        const double sw = m_metrics.textWidth(m_fontFolder, m_fontName, " ", m_fontSize);
        double W = tw + blanks * sw + wordSpacing * blanks;
        if (wordSpacing != 0)
            W -= (blanks + 1) * m_cellMargin;
        const double u = std::nearbyint(m_metrics.textWidth(m_fontFolder, m_fontName, "up", m_fontSize));
        const double X = std::nearbyint(x * m_k + m_leftMargin * m_k);
        const double Y = H - (y * m_k - u / 1000 * m_fontSize) - 2;
        c.num(X).add(' ').num(Y).add(' ').num(W).add(' ').num(-0.002 * W).add(" re f").endLine();
    }
    c.line("Q");
    c.line("%FIN_TEXT/%");
    m_underline = false;
    m_x = x + tw / m_k;
    m_y = y + m_fontSize / m_k;
}

void PDFPrinter::drawWatermark()
{
    if (!m_watermarkOn || m_watermark.isEmpty())
        return;
    // The watermark leaves the caller's font and colour as they were.
    const QString fontName = m_fontName;
    const int fontSize = m_fontSize;
    const bool italic = m_italic, bold = m_bold, underline = m_underline;
    const QByteArray textColor = m_textColor;
    const double cx = m_x, cy = m_y;

    PDFSetFont(0, 50, 2);
    m_textColor = colorComponents(255, 192, 203) + " rg";
    const double tw = PDFGetStringWidth(m_watermark, QString(), m_fontSize);
    const Format f = slot(m_slot);
    // The angle is taken as 45 radians, as the watermark has always been placed.
    const double y = (f.height + tw * std::sin(45.0)) / 2.15;
    const double x = (f.width - tw * std::cos(45.0)) / 2.75;
    m_rotation = 45;
    m_underline = false;
    writeText(m_watermark, x, y, 0, 0, 0);

    m_fontName = fontName;
    m_fontSize = fontSize;
    m_italic = italic;
    m_bold = bold;
    m_underline = underline;
    m_textColor = textColor;
    m_x = cx;
    m_y = cy;
}

void PDFPrinter::PDFSetAlignement(int gAlignement)
{
    switch (gAlignement) {
    case 0: m_alignment = QStringLiteral("C"); break;
    case 1: m_alignment = QStringLiteral("L"); break;
    case 2: m_alignment = QStringLiteral("R"); break;
    case 3: m_alignment = QStringLiteral("FJ"); break;
    default:
        message(QStringLiteral("Code alignement incorrect : %1.\r\nL'alignement utilisé sera l'alignement à gauche.")
                    .arg(gAlignement),
                QStringLiteral("Code Alignement de Cellule - "));
        m_alignment = QStringLiteral("L");
        break;
    }
}

QString PDFPrinter::PDFGetAlignement() const
{
    if (m_alignment == QLatin1String("C"))
        return QStringLiteral("Center");
    if (m_alignment == QLatin1String("R"))
        return QStringLiteral("Right");
    return QStringLiteral("Left");
}

void PDFPrinter::PDFSetBorder(int gBorder)
{
    switch (gBorder) {
    case 0: m_border = QStringLiteral("0"); return;
    case 1: m_border = QStringLiteral("1"); return;
    case 2: m_border = QStringLiteral("T"); return;
    case 3: m_border = QStringLiteral("B"); return;
    case 4: m_border = QStringLiteral("L"); return;
    case 5: m_border = QStringLiteral("R"); return;
    default: break;
    }
    const QString digits = QString::number(gBorder);
    QString letters;
    if (digits.contains(QLatin1Char('4'))) letters += QLatin1Char('L');
    if (digits.contains(QLatin1Char('5'))) letters += QLatin1Char('R');
    if (digits.contains(QLatin1Char('2'))) letters += QLatin1Char('T');
    if (digits.contains(QLatin1Char('3'))) letters += QLatin1Char('B');
    m_border = letters;
}

void PDFPrinter::PDFCell(const QString &str_Text, double x, double y, double w, double h, const QString &URLLink)
{
    if (m_fontName.isEmpty())
        m_fontName = QStringLiteral("Times-Roman");
    const double size = m_fontSize == 0 ? 10 : m_fontSize;
    // Lines: at CR LF pairs, then wherever the text no longer fits the width
    // inside the cell margins, after the last blank when there is one.
    const double room = w * m_k - 2 * m_cellMargin;
    QStringList lines;
    const QStringList paragraphs = str_Text.split(QStringLiteral("\r\n"));
    for (const QString &para : paragraphs) {
        QString current;
        double running = 0;
        for (QChar ch : para) {
            const double cw = PDFGetStringWidth(QString(ch), QString(), int(size));
            if (!current.isEmpty() && running + cw > room) {
                const qsizetype blank = current.lastIndexOf(QLatin1Char(' '));
                if (blank > 0) {
                    lines << current.left(blank + 1);
                    current = current.mid(blank + 1);
                } else {
                    lines << current;
                    current.clear();
                }
                running = PDFGetStringWidth(current, QString(), int(size));
            }
            current += ch;
            running += cw;
        }
        lines << current;
    }
    const bool full = m_border == QLatin1String("1");
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString border;
        if (lines.size() == 1) {
            border = m_border;
        } else {
            const bool first = i == 0, last = i == lines.size() - 1;
            if (full || m_border.contains(QLatin1Char('L'))) border += QLatin1Char('L');
            if (full || m_border.contains(QLatin1Char('R'))) border += QLatin1Char('R');
            if (first && (full || m_border.contains(QLatin1Char('T')))) border += QLatin1Char('T');
            if (last && (full || m_border.contains(QLatin1Char('B')))) border += QLatin1Char('B');
        }
        appendCellLine(lines[i], x, i == 0 ? y : m_y, w, h, border, URLLink);
    }
}

void PDFPrinter::appendCellLine(const QString &text, double x, double y, double w, double h, const QString &border,
                                const QString &URLLink)
{
    PdfContentStream &c = m_content;
    const double H = pageHeight();
    const double size = m_fontSize == 0 ? 10 : m_fontSize;
    c.line("%DEBUT_CELL/%");
    c.line(m_lineColor);
    c.line(m_fillColor);
    const bool frame = border == QLatin1String("1");
    if (m_cellFill || frame) {
        c.num(x * m_k).add(' ').num(H - y * m_k).add(' ').num(w * m_k).add(' ').num(-h * m_k).add(" re ");
        c.add(m_cellFill && frame ? "B" : m_cellFill ? "f" : "S").endLine();
    }
    c.num(m_lineWidth * m_k).add(" w").endLine();
    const double x1 = x * m_k, x2 = (x + w) * m_k, y1 = H - y * m_k, y2 = H - (y + h) * m_k;
    if (!frame) {
        for (QChar letter : border) {
            switch (letter.unicode()) {
            case 'L': c.moveTo(x1, y1); c.lineTo(x1, y2); c.line("S"); break;
            case 'T': c.moveTo(x1, y1); c.lineTo(x2, y1); c.line("S"); break;
            case 'R': c.moveTo(x2, y1); c.lineTo(x2, y2); c.line("S"); break;
            case 'B': c.moveTo(x1, y2); c.lineTo(x2, y2); c.line("S"); break;
            default: break;
            }
        }
    }
    const double tw = PDFGetStringWidth(text, QString(), int(size));
    const int blanks = int(text.count(QLatin1Char(' ')));
    double ws = 0;
    if (m_alignment == QLatin1String("FJ")) {
        ws = (w * m_k - (blanks + 1) * m_cellMargin - tw) / (blanks == 0 ? 1 : blanks);
        c.num(ws * m_k, 3).add(" Tw").endLine();
    }
    double offset = 2 * m_cellMargin;
    if (m_alignment == QLatin1String("C"))
        offset = std::nearbyint((w * m_k - tw) / 2);
    else if (m_alignment == QLatin1String("R"))
        offset = w * m_k - m_cellMargin - tw;
    // The text position inside the cell, given back in the unit in force
    // (the left margin is added by the text writer).
    const double tx = x + offset / m_k - m_leftMargin;
    const double ty = y + 0.5 * h + 0.3 * size / m_k;
    writeText(text, tx == 0 ? 1e-9 : tx, ty, 0, 0, ws);
    if (!URLLink.isEmpty()) {
        if (size_t(m_pageNumber) >= m_pages.size())
            m_pages.resize(size_t(m_pageNumber) + 1);
        m_pages[size_t(m_pageNumber)].links.push_back(
            {(tx + m_leftMargin) * m_k, H - ty * m_k, std::trunc(tw), size, URLLink});
        makeLink(LinkKind::Cell, tx, ty, URLLink, QString(), std::trunc(tw));
    }
    if (ws != 0) {
        c.line("0 Tw");
        m_wordSpacing = 0;
    }
    c.line("%FIN_CELL/%");
    m_x = x + w;
    m_y = y + h;
}

// ---------------------------------------------------------------------------
// Drawing and colours

QByteArray PDFPrinter::colorOperator(const QVariant &color, const char *op)
{
    int r = 0, g = 0, b = 0;
    const int type = color.typeId();
    if (type == QMetaType::QString || type == QMetaType::QByteArray) {
        const QString text = color.toString();
        bool ok = text.startsWith(QLatin1Char('#'));
        if (ok) {
            const QString hex = (QStringLiteral("000000") + text).right(6);
            bool okR = false, okG = false, okB = false;
            r = hex.mid(0, 2).toInt(&okR, 16);
            g = hex.mid(2, 2).toInt(&okG, 16);
            b = hex.mid(4, 2).toInt(&okB, 16);
            ok = okR && okG && okB;
        }
        if (!ok) {
            message(QStringLiteral("Code couleur HTMl invalide %1.\r\nLa couleur utilisée sera le noir.").arg(text),
                    QStringLiteral("Couleur HTMl - "));
            r = g = b = 0;
        }
    } else if (color.canConvert<QVariantList>() && color.toList().size() == 3) {
        const QVariantList rgb = color.toList();
        r = qBound(0, rgb[0].toInt(), 255);
        g = qBound(0, rgb[1].toInt(), 255);
        b = qBound(0, rgb[2].toInt(), 255);
    } else {
        // A 24-bit colour value with red in the low byte.
        const double d = color.toDouble();
        const long long v = std::isfinite(d) && d > 0 && d < 4294967296.0 ? (long long)std::trunc(d) : 0;
        r = int(v & 0xFF);
        g = int((v >> 8) & 0xFF);
        b = int((v >> 16) & 0xFF);
    }
    return colorComponents(r, g, b) + ' ' + op;
}

void PDFPrinter::PDFSetTextColor(const QVariant &gColor)
{
    m_textColor = colorOperator(gColor, "rg");
}

void PDFPrinter::PDFSetLineColor(const QVariant &gColor)
{
    m_lineColor = colorOperator(gColor, "RG");
}

void PDFPrinter::PDFSetDrawColor(const QVariant &gColor)
{
    m_fillColor = colorOperator(gColor, "rg");
}

void PDFPrinter::PDFSetLineStyle(int pLineStyle)
{
    std::vector<int> lengths;
    switch (pLineStyle) {
    case 0: break;
    case 1: lengths = {16, 8}; break;
    case 2: lengths = {8, 7, 2, 7}; break;
    case 3: lengths = {8, 4, 2, 4, 2, 4}; break;
    default:
        message(QStringLiteral("Code style de ligne incorrect : %1.\r\nLe style de ligne utilisé sera pSolid.").arg(pLineStyle),
                QStringLiteral("Style de Ligne - "));
        break;
    }
    if (lengths.empty()) {
        m_dash = "[] 0 d";
        return;
    }
    m_dash = "[";
    for (size_t i = 0; i < lengths.size(); ++i) {
        if (i)
            m_dash.append(' ');
        m_dash.append(QByteArray::number((long long)std::trunc(lengths[i] * m_k)));
    }
    m_dash.append(" ] 0 d");
}

void PDFPrinter::PDFSetDrawMode(int pDrawMode)
{
    switch (pDrawMode) {
    case 0: m_drawMode.clear(); break;
    case 1: m_drawMode = "D"; break;
    case 2: m_drawMode = "DB"; break;
    default:
        message(QStringLiteral("Code type de traçage incorrect : %1.\r\nLe type de traçage utilisé sera bordure et remplissage.")
                    .arg(pDrawMode),
                QStringLiteral("Objet Rectangle - "));
        m_drawMode = "DB";
        break;
    }
}

QByteArray PDFPrinter::drawModeColorLines() const
{
    if (m_drawMode == "D")
        return m_fillColor + "\r\n";
    if (m_drawMode == "DB")
        return m_fillColor + "\r\n" + m_lineColor + "\r\n";
    return m_lineColor + "\r\n";
}

void PDFPrinter::PDFDrawLine(double x1, double y1, double x2, double y2)
{
    PdfContentStream &c = m_content;
    c.line("%DEBUT_LN/%");
    c.line(m_dash);
    c.moveTo(tx(x1), ty(y1));
    c.lineTo(tx(x2), ty(y2));
    c.line(m_lineColor);
    c.num(m_lineWidth * m_k).add(" w S").endLine();
    c.line("%FIN_LN/%");
    m_x = qMax(x1, x2);
    m_y = qMax(y1, y2);
}

void PDFPrinter::PDFDrawLineHor(double x, double y, double w)
{
    m_fillColor = m_lineColor.endsWith("RG") ? m_lineColor.chopped(2) + "rg"
                  : m_lineColor.endsWith('G') ? m_lineColor.chopped(1) + "g"
                                              : m_lineColor;
    PdfContentStream &c = m_content;
    c.line("%DEBUT_LNH/%");
    c.line(m_dash);
    c.moveTo(tx(x), ty(y));
    c.lineTo(tx(x + w), ty(y));
    c.line(m_lineColor);
    c.num(m_lineWidth * m_k).add(" w S").endLine();
    c.line("%FIN_LNH/%");
    m_x = x + w;
    m_y = y;
}

void PDFPrinter::PDFDrawLineVer(double x, double y, double h)
{
    m_fillColor = m_lineColor.endsWith("RG") ? m_lineColor.chopped(2) + "rg"
                  : m_lineColor.endsWith('G') ? m_lineColor.chopped(1) + "g"
                                              : m_lineColor;
    PdfContentStream &c = m_content;
    c.line("%DEBUT_LNV/%");
    c.line(m_dash);
    c.moveTo(tx(x), ty(y));
    c.lineTo(tx(x), ty(y + h));
    c.line(m_lineColor);
    c.num(m_lineWidth * m_k).add(" w S").endLine();
    c.line("%FIN_LNV/%");
    m_x = x;
    m_y = y + h;
}

void PDFPrinter::PDFDrawRectangle(double x, double y, double w, double h, const QString &URLLink)
{
    PdfContentStream &c = m_content;
    c.line("%DEBUT_RECT/%");
    c.add(drawModeColorLines());
    c.line(m_dash);
    const QByteArray paint = m_drawMode == "D" ? "f" : m_drawMode == "DB" ? "B" : "s";
    c.num(tx(x)).add(' ').num(ty(y)).add(' ').num(w * m_k).add(' ').num(-h * m_k).add(" re ").add(paint).endLine();
    c.num(m_lineWidth * m_k).add(" w S").endLine();
    // Text drawn later keeps its own colour: a shape does not change it.
    if (!URLLink.isEmpty())
        makeLink(LinkKind::Rectangle, std::trunc(x + 5), std::trunc(y + h / 2), URLLink, QString(), std::nearbyint(w));
    c.line("%FIN_RECT/%");
    m_x = x;
    m_y = y + h;
}

void PDFPrinter::PDFDrawCurve4(double x0, double y0, double x1, double y1, double x2, double y2, double x3, double y3)
{
    PdfContentStream &c = m_content;
    c.add(drawModeColorLines());
    c.line(m_dash);
    c.moveTo(tx(x0), ty(y0));
    c.curveTo(tx(x1), ty(y1), tx(x2), ty(y2), tx(x3), ty(y3));
    const QByteArray paint = m_drawMode == "D" ? "h f" : m_drawMode == "DB" ? "B" : "s";
    c.num(m_lineWidth * m_k).add(" w ").add(paint).endLine();
}

void PDFPrinter::PDFDrawCurve(double x1, double y1, double x2, double y2, double x3, double y3)
{
    PDFDrawCurve4(x1, y1, x1, y1, x2, y2, x3, y3);
}

void PDFPrinter::PDFDrawEllipse(double x, double y, double rx, double ry, const QString &URLLink)
{
    if (ry == 0)
        ry = rx;
    const double c0 = 11.0 / 20.0;
    const double a = rx / 2, b = ry / 2;
    PdfContentStream &c = m_content;
    c.add(drawModeColorLines());
    c.line(m_dash);
    c.moveTo(tx(x), ty(y + b));
    c.curveTo(tx(x), ty(y + b - c0 * b), tx(x + a - c0 * a), ty(y), tx(x + a), ty(y));
    c.curveTo(tx(x + a + c0 * a), ty(y), tx(x + rx), ty(y + b - c0 * b), tx(x + rx), ty(y + b));
    c.curveTo(tx(x + rx), ty(y + b + c0 * b), tx(x + a + c0 * a), ty(y + ry), tx(x + a), ty(y + ry));
    c.curveTo(tx(x + a - c0 * a), ty(y + ry), tx(x), ty(y + b + c0 * b), tx(x), ty(y + b));
    const QByteArray paint = m_drawMode == "D" ? "h f" : m_drawMode == "DB" ? "B" : "s";
    c.num(m_lineWidth * m_k).add(" w ").add(paint).endLine();
    if (!URLLink.isEmpty())
        makeLink(LinkKind::Ellipse, std::trunc(x - a), std::trunc(y + b - c0 * b), URLLink, QString(), 0);
    m_x = x;
    m_y = y + b;
}

void PDFPrinter::PDFDrawPolygon(const QList<double> &pParam)
{
    const qsizetype points = pParam.size() / 2;
    if (points < 1)
        return;
    PdfContentStream &c = m_content;
    c.add(drawModeColorLines());
    c.line("%DEBUT_POLY/%");
    c.line(m_dash);
    c.moveTo(tx(pParam[0]), ty(pParam[1]));
    for (qsizetype i = 1; i < points; ++i)
        c.lineTo(tx(pParam[2 * i]), ty(pParam[2 * i + 1]));
    c.lineTo(tx(pParam[0]), ty(pParam[1]));
    const QByteArray paint = m_drawMode == "D" ? "h f" : m_drawMode == "DB" ? "B" : "s";
    c.num(m_lineWidth * m_k).add(" w ").add(paint).endLine();
    c.line("%FIN_POLY/%");
}

// ---------------------------------------------------------------------------
// Pictures

bool PDFPrinter::checkImageName(const QString &fileName, bool english, bool widthMessage)
{
    if (!fileName.contains(QLatin1Char('.'))) {
        if (english)
            message(QStringLiteral("The image %1 has not%2extension.\r\nUnimpossible include the image in PDF.")
                        .arg(fileName, widthMessage ? QStringLiteral("  ") : QStringLiteral(" ")),
                    QStringLiteral("Image - "));
        else
            message(QStringLiteral("Le fichier image %1 ne possède pas d'extension.\r\nImpossible d'inclure l'image dans le fichier PDF.")
                        .arg(fileName),
                    QStringLiteral("Fichier Image - "));
        return false;
    }
    if (!fileName.endsWith(QLatin1String("jpg")) && !fileName.endsWith(QLatin1String("jpeg"))) {
        if (english)
            message(QStringLiteral("Format of image is not support.\r\nUse the JPG images.\r\nUnimpossible include the image in PDF."),
                    QStringLiteral("Image - "));
        else
            message(QStringLiteral("Format d'image non supportée.\r\nSeule les images de types JPG sont supportées.\r\n"
                                   "Impossible d'inclure l'image dans le fichier PDF."),
                    QStringLiteral("Fichier Image - "));
        return false;
    }
    return true;
}

bool PDFPrinter::readJpeg(const QString &fileName, PdfJpegInfo &info)
{
    QByteArray bytes;
    QFile file(fileName);
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    QString reason;
    if (!PdfJpeg::read(bytes, info, reason)) {
        message(reason + QStringLiteral("\r\nImpossible d'inclure l'image dans le fichier PDF."),
                QStringLiteral("Fichier Image - "));
        return false;
    }
    return true;
}

double PDFPrinter::PDFImageWidth(const QString &pFileName)
{
    PdfJpegInfo info;
    if (!checkImageName(pFileName, true, true) || !readJpeg(pFileName, info))
        return 0;
    return info.width;
}

double PDFPrinter::PDFImageHeight(const QString &pFileName)
{
    PdfJpegInfo info;
    if (!checkImageName(pFileName, true, false) || !readJpeg(pFileName, info))
        return 0;
    return info.height;
}

void PDFPrinter::PDFImage(const QString &pFileName, double x, double y, double w, double h, const QString &URLLink)
{
    if (!checkImageName(pFileName, false, false))
        return;
    PdfJpegInfo info;
    if (!readJpeg(pFileName, info))
        return;
    if (w == 0 && h == 0) {
        w = info.width / m_k;
        h = info.height / m_k;
    } else if (w == 0) {
        w = double(info.width) * h / info.height;
    } else if (h == 0) {
        h = double(info.height) * w / info.width;
    }
    m_pictures.push_back(std::move(info));
    const int n = int(m_pictures.size());
    const double Hp = pageHeight();
    PdfContentStream &c = m_content;
    c.add("q ").num(w * m_k).add(" 0 0 ").num(h * m_k).add(' ').num(x * m_k).add(' ').num(Hp - (y + h) * m_k);
    c.add(" cm /ImgJPEG").integer(n).add(" Do Q").endLine();
    if (!URLLink.isEmpty())
        makeLink(LinkKind::Picture, x, y, URLLink, QString(), w, h);
    m_x = x + w;
    m_y = y + h;
}

// ---------------------------------------------------------------------------
// Links (12.5.6.5, URI actions 12.6.4.7)

void PDFPrinter::PDFLink(double x, double y, const QString &str_Text, const QString &str_Link)
{
    makeLink(LinkKind::Direct, x, y, str_Text, str_Link, 0);
}

void PDFPrinter::makeLink(LinkKind kind, double x, double y, const QString &text, const QString &target,
                          double boxWidth, double boxHeight)
{
    m_content.line("%DEBUT_LINK/%");
    m_underline = true;
    const QByteArray savedColor = m_textColor;
    double width = 0;
    QString written;
    switch (kind) {
    case LinkKind::Picture:
        m_textColor = "0.000 0.000 1.000 rg";
        width = std::trunc(boxWidth);
        break;
    case LinkKind::Rectangle:
        width = boxWidth;
        break;
    case LinkKind::Ellipse:
        width = std::trunc(PDFGetStringWidth(QStringLiteral("LINK"), QString(), m_fontSize));
        break;
    case LinkKind::Cell:
        width = boxWidth;
        break;
    case LinkKind::Direct:
        width = std::trunc(PDFGetStringWidth(text, QString(), m_fontSize));
        written = text;
        break;
    }
    writeText(written, x, y, 0, 0, m_wordSpacing);
    m_textColor = savedColor;
    const double height = kind == LinkKind::Picture ? std::trunc(boxHeight) : m_fontSize;
    m_underline = false;
    const QString goal = target.isEmpty() ? text : target;
    // A link with no target has nothing to open: no annotation is made.
    if (!goal.isEmpty()) {
        if (size_t(m_pageNumber) >= m_pages.size())
            m_pages.resize(size_t(m_pageNumber) + 1);
        m_pages[size_t(m_pageNumber)].links.push_back(
            {x * m_k, pageHeight() - y * m_k, width * m_k, height * m_k, goal});
    }
    m_content.line("%FIN_LINK/%");
}
