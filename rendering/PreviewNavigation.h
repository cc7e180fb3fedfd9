#pragma once

#include <QString>

#include <optional>

namespace Rendering {

// The rules of the preview window's zoom box, page box and status texts,
// without the window.
namespace PreviewNavigation {

// Zoom values that fit the page into the container (all sizes in twips).
double FitWidthZoom(double containerWidth, double vBarWidth, double leftMargin, double pageWidth);
double FitHeightZoom(double containerHeight, double hBarHeight, double topMargin, double pageHeight);
double FitPageZoom(double containerWidth, double containerHeight, double barWidth, double barHeight,
                   double leftMargin, double topMargin, double pageWidth, double pageHeight);

struct Fits
{
    double width = 1, height = 1, page = 1;
};
// A choice from the zoom list: a text starting with a number other than 0
// gives that number / 100, the three fit texts their fit; anything else none.
std::optional<double> ZoomFromChoice(const QString &text, const Fits &fits);
// A typed zoom confirmed with Enter: a number raised to 10 or lowered to 200,
// and the text the box then shows; none for a text that is not a number.
std::optional<double> ZoomFromTyped(const QString &text, QString *shown = nullptr);

// "2 / 5"
QString PageCounterText(int currentPage, int pageCount);
// The page that a page box entry asks for: the number at the start of the
// text when it is from 1 to pageCount; none otherwise.
std::optional<int> PageFromEntry(const QString &text, int pageCount);
// "19.05cm x 26.46cm"
QString PageSizeText(double pageWidthTwips, double pageHeightTwips);

}

}
