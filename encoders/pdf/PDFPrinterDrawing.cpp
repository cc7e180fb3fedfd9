// The PDF writer: lines, shapes, colours and JPEG pictures.
#include "encoders/pdf/PDFPrinter.h"

#include "encoders/pdf/PdfPrinterInternal.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>

using namespace PdfPrinterInternal;

// ---------------------------------------------------------------------------
// Drawing and colours

QByteArray PDFPrinter::colorOperator(const QVariant &color, const char *op)
{
    // Black is the starting value. Three input forms are read: a text beginning with #, a list of
    // exactly three numbers, or a plain number. Text without # never reaches the number branch, so
    // the string "255" reports an error and gives black.
    int r = 0, g = 0, b = 0;
    const int type = color.typeId();
    if (type == QMetaType::QString || type == QMetaType::QByteArray) {
        const QString text = color.toString();
        bool ok = text.startsWith(QLatin1Char('#'));
        if (ok) {
            // The last six characters are the digits: "#FF8000" gives FF, 80, 00, so 255, 128, 0.
            // With fewer than six digits the # itself stays among the six, one pair fails to parse
            // and the code is refused.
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
            // One bad pair discards the whole colour, since the other two may already hold parsed
            // values.
            r = g = b = 0;
        }
    } else if (color.canConvert<QVariantList>() && color.toList().size() == 3) {
        const QVariantList rgb = color.toList();
        // Components outside 0 to 255 are clamped, not wrapped: 300 becomes 255 and -5 becomes 0.
        r = qBound(0, rgb[0].toInt(), 255);
        g = qBound(0, rgb[1].toInt(), 255);
        b = qBound(0, rgb[2].toInt(), 255);
    } else {
        // A 24-bit colour value with red in the low byte.
        const double d = color.toDouble();
        // The range test comes before the cast because converting NaN or an out-of-range double to
        // an integer is undefined. Those values, and negative ones, become 0. For example 16711680
        // is 0xFF0000, which gives r 0, g 0, b 255, a pure blue; bits above the 24th are dropped.
        const long long v = std::isfinite(d) && d > 0 && d < 4294967296.0 ? (long long)std::trunc(d) : 0;
        r = int(v & 0xFF);
        g = int((v >> 8) & 0xFF);
        b = int((v >> 16) & 0xFF);
    }
    return colorComponents(r, g, b) + ' ' + op;
}

void PDFPrinter::PDFSetTextColor(const QVariant &gColor)
{
    // The finished operator is stored, not written: writeText puts it in front of each text block.
    // It is the fill operator rg because glyphs are painted by filling.
    m_textColor = colorOperator(gColor, "rg");
}

void PDFPrinter::PDFSetLineColor(const QVariant &gColor)
{
    m_lineColor = colorOperator(gColor, "RG");
}

void PDFPrinter::PDFSetDrawColor(const QVariant &gColor)
{
    // This is the fill colour of shapes and cells. PDFDrawLineHor and PDFDrawLineVer overwrite it,
    // so set it again after them if a different fill is wanted.
    m_fillColor = colorOperator(gColor, "rg");
}

void PDFPrinter::PDFSetLineStyle(int pLineStyle)
{
    std::vector<int> lengths;
    switch (pLineStyle) {
    // Style 0 leaves the list empty, as does an unknown style after its message; both then end as
    // the empty dash array, a solid line.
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
        // Lengths are scaled here and cut to whole numbers, so the pattern keeps the m_k in force
        // at this call. With m_k at 2.5, style 1 gives 16 * 2.5 = 40 and 8 * 2.5 = 20.
        m_dash.append(QByteArray::number((long long)std::trunc(lengths[i] * m_k)));
    }
    m_dash.append(" ] 0 d");
}

void PDFPrinter::PDFSetDrawMode(int pDrawMode)
{
    switch (pDrawMode) {
    // An empty mode means border only. The drawing methods test for "D" and "DB" and treat
    // whatever is left as border.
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
    // Only the colours the mode paints with are returned, each with its own line end, because
    // callers append the result with add() and not line().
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
    // The position kept is the larger of each coordinate, not the end point: a line from (50, 20)
    // to (10, 80) leaves (50, 80). Later calls that fall back on the current position start from
    // there.
    m_x = qMax(x1, x2);
    m_y = qMax(y1, y2);
}

void PDFPrinter::PDFDrawLineHor(double x, double y, double w)
{
    // The fill colour takes over the line colour by swapping the stroke operator for its fill
    // twin, and stays so for later shapes. RG must be tested before G, since it also ends in G and
    // would otherwise turn into "Rg".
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
    // The same colour takeover as in PDFDrawLineHor: the fill colour follows the line colour from
    // here on.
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
    // PDF measures y upwards, so the negative height makes the rectangle hang down from its top
    // edge. The operator f fills, B fills and strokes, s closes and strokes.
    c.num(tx(x)).add(' ').num(ty(y)).add(' ').num(w * m_k).add(' ').num(-h * m_k).add(" re ").add(paint).endLine();
    c.num(m_lineWidth * m_k).add(" w S").endLine();
    // Text drawn later keeps its own colour: a shape does not change it.
    if (!URLLink.isEmpty())
        makeLink(LinkKind::Rectangle, std::trunc(x + 5), std::trunc(y + h / 2), URLLink, QString(), std::nearbyint(w));
    c.line("%FIN_RECT/%");
    // The position ends at the left edge just under the rectangle, ready for something stacked
    // below it.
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
    // Here the path may be open: "h f" and "s" close it with a straight line back to the start.
    // Unlike the line and rectangle methods, this one leaves m_x and m_y alone.
    const QByteArray paint = m_drawMode == "D" ? "h f" : m_drawMode == "DB" ? "B" : "s";
    c.num(m_lineWidth * m_k).add(" w ").add(paint).endLine();
}

void PDFPrinter::PDFDrawCurve(double x1, double y1, double x2, double y2, double x3, double y3)
{
    // The start point doubles as the first control point, which turns three points into the four
    // that a cubic curve needs.
    PDFDrawCurve4(x1, y1, x1, y1, x2, y2, x3, y3);
}

void PDFPrinter::PDFDrawEllipse(double x, double y, double rx, double ry, const QString &URLLink)
{
    // A zero ry asks for a circle of width rx.
    if (ry == 0)
        ry = rx;
    // Each quarter is one cubic curve, and 0.55 is close to the 0.5523 that best imitates a
    // circular arc. Despite their names rx and ry are full width and height: x 10, y 20, rx 40, ry
    // 20 start at (10, 30) and pass (30, 20), (50, 30) and (30, 40).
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
    // The width passed is 0 because makeLink measures its own width for an ellipse.
    if (!URLLink.isEmpty())
        makeLink(LinkKind::Ellipse, std::trunc(x - a), std::trunc(y + b - c0 * b), URLLink, QString(), 0);
    m_x = x;
    m_y = y + b;
}

void PDFPrinter::PDFDrawPolygon(const QList<double> &pParam)
{
    // Values are x, y pairs and an odd last one is ignored: 7 values make 3 points. Without a full
    // pair nothing is written, which also protects the reads of pParam[0] and pParam[1].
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
    // The explicit line back to the first point gives the border its last side in "DB" mode too,
    // as B does not close a path.
    c.lineTo(tx(pParam[0]), ty(pParam[1]));
    const QByteArray paint = m_drawMode == "D" ? "h f" : m_drawMode == "DB" ? "B" : "s";
    c.num(m_lineWidth * m_k).add(" w ").add(paint).endLine();
    c.line("%FIN_POLY/%");
}

// ---------------------------------------------------------------------------
// Pictures

bool PDFPrinter::checkImageName(const QString &fileName, bool english, bool widthMessage)
{
    // Only the file's own name counts: a dot in a folder's name is no extension.
    const QString name = QFileInfo(fileName).fileName();
    if (!name.contains(QLatin1Char('.'))) {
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
    // The comparison is case-sensitive, so "photo.JPG" is refused. Only the name is judged here;
    // PdfJpeg::read judges the content.
    if (!name.endsWith(QLatin1String("jpg")) && !name.endsWith(QLatin1String("jpeg"))) {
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
    // A file that cannot be opened leaves bytes empty and still goes to PdfJpeg::read, so one path
    // reports every failure.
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
    // This is the picture's own width, not divided by m_k as PDFImage does. A result of 0 means
    // that the name or the file was refused, after a message.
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
    // Both checks return before anything changes, so a refused picture leaves the content, the
    // picture list and the position as they were.
    if (!checkImageName(pFileName, false, false))
        return;
    PdfJpegInfo info;
    if (!readJpeg(pFileName, info))
        return;
    // A missing side follows the picture's proportions: 800 by 600 with w 0 and h 30 gives w = 800
    // * 30 / 600 = 40. With both missing, the picture's own size is used.
    if (w == 0 && h == 0) {
        w = info.width / m_k;
        h = info.height / m_k;
    } else if (w == 0) {
        w = double(info.width) * h / info.height;
    } else if (h == 0) {
        h = double(info.height) * w / info.width;
    }
    // The sizes above must be worked out first, as info is moved away here. The same file used
    // twice gets two entries.
    m_pictures.push_back(std::move(info));
    // The number is the position in m_pictures counted from 1 and becomes part of the resource
    // name, so entries must keep their order.
    const int n = int(m_pictures.size());
    const double Hp = pageHeight();
    PdfContentStream &c = m_content;
    // An image fills a unit square, which the matrix stretches to w by h and places by its lower
    // left corner. With Hp 842, m_k 1, y 100 and h 50, that corner lies at 842 - 150 = 692. The q
    // and Q pair keeps the matrix off later content.
    c.add("q ").num(w * m_k).add(" 0 0 ").num(h * m_k).add(' ').num(x * m_k).add(' ').num(Hp - (y + h) * m_k);
    c.add(" cm /ImgJPEG").integer(n).add(" Do Q").endLine();
    if (!URLLink.isEmpty())
        makeLink(LinkKind::Picture, x, y, URLLink, QString(), w, h);
    m_x = x + w;
    m_y = y + h;
}
