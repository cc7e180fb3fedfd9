#pragma once

#include "encoders/pdf/PdfContentStream.h"
#include "encoders/pdf/PdfFileWriter.h"
#include "encoders/pdf/PdfFontMetrics.h"
#include "encoders/pdf/PdfJpeg.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <vector>

// Writes one PDF 1.3 file from calls that place text, lines, shapes, JPEG
// pictures, links and bookmarks on pages.
//
// Life cycle of one document:
//   configured  (construction, settings: file name, fonts, format, unit ...)
//   -> open      PDFBeginDoc: information object written, page 1 being drawn
//   -> page k    PDFEndPage then PDFNewPage for each further page
//   -> finished  PDFEndDoc: fonts, page tree, resources, pictures, pages,
//                outlines, catalog, cross-reference table; file written.
//
// Object numbers, in file order: 1 information; 2k and 2k+1 the content
// stream of page k and its length; then the fonts, the page tree, the shared
// resources, the pictures, the page objects, the bookmarks and their root, and
// last the catalog.
//
// Coordinates are given with x to the right of the left edge and y downwards
// from the top edge, in the unit in force; they are written as x·k and H − y·k
// with k the points per unit and H the page height in points.
//
// Text is written in the standard Type 1 fonts with WinAnsiEncoding; their
// widths come from the .afm files of the font folder, or from the compiled-in
// widths when a file is missing.
class PDFPrinter
{
public:
    struct Message
    {
        QString text;
        QString title;
        bool critical = true;
    };
    using MessageHandler = std::function<void(const Message &)>;

    PDFPrinter();

    // Where messages go (the window layer shows them as message boxes). The
    // default handler of new writers is used when a writer has none of its own.
    static void setDefaultMessageHandler(MessageHandler handler);
    void setMessageHandler(MessageHandler handler) { m_messageHandler = std::move(handler); }
    // Ends the title of every message.
    static QString label() { return QStringLiteral("PDFPrinter"); }

    // Document, pages and file
    void PDFPathConfiguration(const QString &sPathConfig) { m_fontFolder = sPathConfig; }
    void PDFSetViewerPreferences(int pViewerPref);
    void PDFFiligran(const QString &sFiligran);
    void PDFSetZoomMode(int pZoomMode) { m_zoom = pZoomMode; }
    int PDFGetZoomMode() const { return m_zoom; }
    void PDFUseThumbs(bool boThumbs) { m_useThumbs = boThumbs; }
    void PDFUseOutlines(bool boOutlines) { m_useOutlines = boOutlines; }
    void PDFSetLayoutMode(int pLayoutMode);
    int PDFGetLayoutMode() const { return m_layout; }
    void PDFSetUnit(int str_Unite);
    QString PDFGetUnit() const;
    void PDFOrientation(int str_Orientation);
    void PDFFormatPage(const QVariant &str_FormatPage);
    int PDFPageNumber() const { return m_pageNumber; }
    int PDFNbPage() const { return m_nbPage; }
    void PDFProducer(const QString &s) { m_producer = s; }
    void PDFSubject(const QString &s) { m_subject = s; }
    void PDFKeywords(const QString &s) { m_keywords = s; }
    void PDFCreator(const QString &s) { m_creator = s; }
    void PDFAuthor(const QString &s) { m_author = s; }
    void PDFTitle(const QString &s) { m_title = s; }
    void PDFFileName(const QString &str_FileName);
    QString PDFGetFileName() const { return m_fileName; }
    void PDFConfirm(bool boConfirm) { m_confirm = boConfirm; }
    void PDFView(bool boView) { m_view = boView; }
    void PDFPageHeight(double in_PageHeight);
    void PDFPageWidth(double in_PageWidth);
    double PDFGetPageHeight() const;
    double PDFGetPageWidth() const;
    void PDFSetLeftMargin(double v) { m_leftMargin = roundMargin(v); }
    void PDFSetRightMargin(double v) { m_rightMargin = roundMargin(v); }
    void PDFSetTopMargin(double v) { m_topMargin = roundMargin(v); }
    void PDFSetBottomMargin(double v) { m_bottomMargin = roundMargin(v); }
    void PDFSetCellMargin(double v) { m_cellMargin = roundMargin(v); }
    double PDFGetLeftMargin() const { return m_leftMargin; }
    double PDFGetRightMargin() const { return m_rightMargin; }
    double PDFGetTopMargin() const { return m_topMargin; }
    double PDFGetBottomMargin() const { return m_bottomMargin; }
    double PDFGetCellMargin() const { return m_cellMargin; }
    void PDFSetMargins(int in_left, int in_top, int in_right = -1, int in_bottom = -1);
    int PDFGetX() const;
    int PDFGetY() const;
    void PDFBeginDoc();
    // Finishes the document and writes it to the file set with PDFFileName
    // (and to mPDFfile when given). Returns false when a file could not be
    // written; lastError() then says why. With no file name set the document
    // is only assembled (fileText()).
    bool PDFEndDoc(const QString &mPDFfile = QString(), bool ShowInReader = false);
    void PDFEndPage();
    void PDFNewPage();
    void PDFInit();

    // Fonts and text
    void PDFLoadAfm(const QString &sPathAFM);
    void PDFSetFont(int str_Fontname, int in_FontSize, int str_Style);
    double PDFGetStringWidth(const QString &str_Txt, const QString &str_FName, int in_FSize);
    void PDFTextOut(const QString &str_Text, double x, double y, int pAllign = 0, float pWidth = 0);
    double PDFTextHeight() const { return m_fontSize * m_k; }
    void PDFSetRotation(double pAngle) { m_rotation = pAngle; }
    void PDFSetAlignement(int gAlignement);
    QString PDFGetAlignement() const;
    void PDFSetBorder(int gBorder);
    void PDFSetFill(bool bFill) { m_cellFill = bFill; }
    void PDFCell(const QString &str_Text, double x, double y, double w, double h, const QString &URLLink = QString());

    // Drawing, colours and pictures
    void PDFSetLineStyle(int pLineStyle);
    void PDFSetLineWidth(double pLineWidth) { m_lineWidth = pLineWidth; }
    void PDFSetDrawMode(int pDrawMode);
    void PDFDrawCurve(double x1, double y1, double x2, double y2, double x3, double y3);
    void PDFDrawCurve4(double x0, double y0, double x1, double y1, double x2, double y2, double x3, double y3);
    void PDFDrawEllipse(double x, double y, double rx, double ry, const QString &URLLink = QString());
    void PDFDrawPolygon(const QList<double> &pParam);
    void PDFDrawLineHor(double x, double y, double w);
    void PDFDrawLineVer(double x, double y, double h);
    void PDFDrawLine(double x1, double y1, double x2, double y2);
    void PDFDrawRectangle(double x, double y, double w, double h, const QString &URLLink = QString());
    void PDFSetTextColor(const QVariant &gColor);
    void PDFSetLineColor(const QVariant &gColor);
    void PDFSetDrawColor(const QVariant &gColor);
    // The colour operators in force ("0 g", "1.000 0.000 0.000 RG" ...).
    QString PDFGetTextColor() const { return QString::fromLatin1(m_textColor); }
    QString PDFGetLineColor() const { return QString::fromLatin1(m_lineColor); }
    QString PDFGetDrawColor() const { return QString::fromLatin1(m_fillColor); }
    double PDFImageWidth(const QString &pFileName);
    double PDFImageHeight(const QString &pFileName);
    void PDFImage(const QString &pFileName, double x, double y, double w = 0, double h = 0, const QString &URLLink = QString());

    // Links and outlines
    void PDFLink(double x, double y, const QString &str_Text, const QString &str_Link = QString());
    QVariant PDFSetBookmark(const QString &str_Text, int iLevel, double y = -1);

    // The file text assembled so far (the whole file after PDFEndDoc).
    const QByteArray &fileText() const { return m_file.text(); }
    qsizetype fileSize() const { return qsizetype(m_file.text().size()); }
    QString lastError() const { return m_lastError; }
    // The font list: the fonts of the font folder, then any font used that the
    // folder does not hold.
    QStringList fontList() const { return m_fonts; }
    QString currentFontName() const { return m_fontName; }
    double currentX() const { return m_x; }
    double currentY() const { return m_y; }

private:
    struct Format { double width = 0; double height = 0; };
    struct LinkRecord { double x, y, w, h; QString target; };
    struct PageRecord { std::vector<LinkRecord> links; };
    struct Bookmark
    {
        QString title;
        int level = 0;
        double y = 0;
        int page = 1;
        int parent = -1, prev = -1, next = -1, first = -1, last = -1;
    };
    enum class LinkKind { Direct, Picture, Rectangle, Ellipse, Cell };

    static int roundMargin(double v);
    void message(const QString &text, const QString &topic, bool critical = true);
    Format &slot(int index);
    double pageHeight() { return slot(m_slot).height; }
    double tx(double x) const { return x * m_k; }
    double ty(double y) { return pageHeight() - y * m_k; }
    QByteArray colorOperator(const QVariant &color, const char *op);
    QByteArray drawModeColorLines() const;
    void closeContentObject(bool markers);
    void openContentObject();
    void drawWatermark();
    int fontResource();
    void writeText(const QString &text, double x, double y, int align, double width, double wordSpacing);
    void makeLink(LinkKind kind, double x, double y, const QString &text, const QString &target, double boxWidth,
                  double boxHeight = 0);
    bool readJpeg(const QString &fileName, PdfJpegInfo &info);
    bool checkImageName(const QString &fileName, bool english, bool widthMessage);
    void appendCellLine(const QString &line, double x, double y, double w, double h, const QString &border,
                        const QString &URLLink);
    void writeOutlines(int firstNumber);

    static MessageHandler s_defaultHandler;
    MessageHandler m_messageHandler;

    PdfFileWriter m_file;
    QByteArray m_objectBuffer;
    PdfContentStream m_content;
    int m_pageNumber = 1;
    int m_nbPage = 1;
    std::vector<Format> m_slots;  // index 0 unused
    int m_slot = 1;
    std::vector<PageRecord> m_pages;  // index 0 unused
    double m_k = 28.346456692913385;
    int m_leftMargin = 1, m_topMargin = 1, m_rightMargin = 1, m_bottomMargin = 1, m_cellMargin = 3;
    double m_x = 1, m_y = 1;
    QString m_title, m_subject, m_keywords, m_creator, m_author, m_producer;
    QString m_fileName, m_outputPath, m_folderPart, m_filePart;
    bool m_confirm = false, m_view = false, m_useThumbs = false, m_useOutlines = false;
    bool m_viewerPrefsSet = false;
    int m_viewerPrefs = 0, m_zoom = 0, m_layout = 0;
    QString m_lastError;
    bool m_open = false;  // between PDFBeginDoc and PDFEndDoc

    // Fonts and text
    QString m_fontFolder;
    QStringList m_fonts;
    PdfFontMetrics m_metrics;
    QString m_fontName;
    int m_fontSize = 0;
    bool m_italic = false, m_bold = false, m_underline = false;
    double m_rotation = 0;
    QString m_alignment;
    QString m_border = QStringLiteral("0");
    bool m_cellFill = false;
    double m_wordSpacing = 0;
    QString m_watermark;
    bool m_watermarkOn = false;

    // Drawing and pictures
    QByteArray m_lineColor = "0 G", m_fillColor = "0 g", m_textColor = "0 g";
    QByteArray m_dash;
    double m_lineWidth = 0.567;
    QByteArray m_drawMode;
    std::vector<PdfJpegInfo> m_pictures;

    // Bookmarks
    std::vector<Bookmark> m_bookmarks;
};
