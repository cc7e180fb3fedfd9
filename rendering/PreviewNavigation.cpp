/*
 * Computes zoom factors, page numbers and display texts for a preview from plain numbers and
 * strings. The functions keep no state between calls; text that starts with a number goes through
 * leadingNumber, while a typed zoom must be a number as a whole. Input that cannot be used comes
 * back as an empty optional, so the caller can keep its present value.
 */
#include "rendering/PreviewNavigation.h"

#include "core/Twips.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace Rendering::PreviewNavigation {

namespace {

// The number at the start of a text ("3 / 5" gives 3), as a leading numeric
// read does; none when the text does not start with one.
std::optional<double> leadingNumber(const QString &text)
{
    // Leading blanks and a sign are allowed: "12.5%" gives 12.5 and ".5" gives 0.5, but "Fit Page"
    // gives none.
    static const QRegularExpression number(QStringLiteral("^\\s*([-+]?(\\d+\\.?\\d*|\\.\\d+))"));
    const QRegularExpressionMatch m = number.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1).toDouble();
}

}

double FitWidthZoom(double containerWidth, double vBarWidth, double leftMargin, double pageWidth)
{
    // The margin counts on both sides: (12000 - 300 - 2 * 100) / 11500 gives 1. A page without
    // width also gives 1 instead of a division by zero.
    return pageWidth > 0 ? (containerWidth - vBarWidth - 2 * leftMargin) / pageWidth : 1;
}

double FitHeightZoom(double containerHeight, double hBarHeight, double topMargin, double pageHeight)
{
    return pageHeight > 0 ? (containerHeight - hBarHeight - 2 * topMargin) / pageHeight : 1;
}

double FitPageZoom(double containerWidth, double containerHeight, double barWidth, double barHeight,
                   double leftMargin, double topMargin, double pageWidth, double pageHeight)
{
    // The smaller zoom is the one at which both directions fit.
    return std::min(FitWidthZoom(containerWidth, barWidth, leftMargin, pageWidth),
                    FitHeightZoom(containerHeight, barHeight, topMargin, pageHeight));
}

std::optional<double> ZoomFromChoice(const QString &text, const Fits &fits)
{
    const std::optional<double> n = leadingNumber(text);
    if (n && *n != 0)
        return *n / 100;
    const QString t = text.trimmed();
    if (t == QLatin1String("Fit Width"))
        return fits.width;
    if (t == QLatin1String("Fit Page"))
        return fits.page;
    if (t == QLatin1String("Fit Height"))
        return fits.height;
    return std::nullopt;
}

std::optional<double> ZoomFromTyped(const QString &text, QString *shown)
{
    bool ok = false;
    double n = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(n))
        return std::nullopt;
    n = std::clamp(n, 10.0, 200.0);
    if (shown)
        *shown = QString::number(n);
    return n / 100;
}

QString PageCounterText(int currentPage, int pageCount)
{
    return QStringLiteral("%1 / %2").arg(currentPage).arg(pageCount);
}

std::optional<int> PageFromEntry(const QString &text, int pageCount)
{
    const std::optional<double> n = leadingNumber(text);
    // "2.5" is refused rather than rounded. The range test comes before the cast, so the int
    // conversion cannot overflow.
    if (!n || *n != std::floor(*n) || *n < 1 || *n > pageCount)
        return std::nullopt;
    return int(*n);
}

QString PageSizeText(double pageWidthTwips, double pageHeightTwips)
{
    const double w = modMain::TwipsToUnit(QStringLiteral("Cm"), pageWidthTwips);
    const double h = modMain::TwipsToUnit(QStringLiteral("Cm"), pageHeightTwips);
    return QStringLiteral("%1cm x %2cm").arg(w, 0, 'f', 2).arg(h, 0, 'f', 2);
}

}
