/*
 * Turns the millimetre texts of a label form into a layout in twips. UpdateLabel does the main
 * work: it checks and clamps the box texts, encodes the bar code, then places description, price,
 * bars and code one under the other. The leave functions run when a field has been edited; they
 * first correct that field's text against related settings, and those that affect the layout then
 * call UpdateLabel. The box texts are therefore both input and output, and a text that is not a
 * number leaves the previous size in force.
 */
#include "encoders/labels/LabelDesign.h"

#include "core/modFunctions.h"
#include "encoders/barcode/clsBarCode.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace LabelUnits {

qint32 mmToTwips(double mm)
{
    return qint32(std::lround(mm * twipsPerMm));
}

}

namespace {

// An A4 sheet in twips, the page when no printer tells its own.
constexpr double a4Width = 11906;
constexpr double a4Height = 16838;

// Indexed by the option number, so the order of the rows matters. The last row shares the Code39
// type with "CODE 39" and differs only in leaving out the check digit.
const LabelDesign::Symbology symbologies[LabelDesign::SymbologyCount] = {
    {"EAN 13", clsBarCode::Ean13, true},  {"EAN 8", clsBarCode::Ean8, true},     {"UPC A", clsBarCode::UpcA, true},
    {"UPC E", clsBarCode::UpcE, true},    {"ITF", clsBarCode::Itf, true},        {"CODE 25", clsBarCode::Code25, true},
    {"CODE 39", clsBarCode::Code39, true}, {"CODE 128", clsBarCode::Code128, true}, {"CODABAR", clsBarCode::Codabar, true},
    {"MSI", clsBarCode::Msi, true},       {"POSTNET", clsBarCode::PostNet, true}, {"CODE 39 s", clsBarCode::Code39, false},
};

constexpr double minimumMm = 10;

}

// Out-of-range options are clamped to the first or last row, so the lookup stays inside the table.
const LabelDesign::Symbology &LabelDesign::symbology(int option)
{
    return symbologies[std::clamp(option, 0, SymbologyCount - 1)];
}

bool LabelDesign::numeric(const QString &text, double *value)
{
    if (!modFunctions::IsNumeric(text))
        return false;
    const double v = modFunctions::NumericValue(text);
    // A text can pass as a number and still overflow to infinity, which would spoil the later
    // rounding to integers.
    if (!std::isfinite(v))
        return false;
    // The pointer may be null when only the check is wanted; on failure the target keeps its old
    // value.
    if (value)
        *value = v;
    return true;
}

QString LabelDesign::mmText(double mm)
{
    return QString::number(mm, 'f', 2);
}

// Falls back to A4 when no callback is set or when either dimension it reports is zero or
// negative.
QSizeF LabelDesign::printable() const
{
    QSizeF s = printableSize ? printableSize() : QSizeF();
    if (s.width() <= 0 || s.height() <= 0)
        s = QSizeF(a4Width, a4Height);
    return s;
}

// Clamps a size in millimetres and writes the correction back into the box. On a non-numeric text
// it returns false and leaves both box and result untouched, so callers skip their update.
bool LabelDesign::limitSize(QString &box, double limitTwips, double *mm)
{
    double v = 0;
    if (!numeric(box, &v))
        return false;
    const double limitMm = limitTwips / LabelUnits::twipsPerMm;
    if (v < minimumMm) {
        v = minimumMm;
        box = QStringLiteral("10");
    } else if (v > limitMm) {
        box = mmText(limitMm);
        // Read back from the rounded text, so that the layout uses exactly the number the box
        // shows.
        v = box.toDouble();
    }
    *mm = v;
    return true;
}

void LabelDesign::Form_Load()
{
    txtDescription = pbInvDescription;
    txtDataEnCode = pbProductCode;
    txtSalesPrice = QStringLiteral(" ") + pbSalesPrice + QStringLiteral(" ");
    optBarCode = Code39Option;
    UpdateLabel();
}

void LabelDesign::UpdateLabel()
{
    const QSizeF page = printable();
    const Symbology &s = symbology(optBarCode);
    TypeOfBarCode = s.type;
    IncludeCheckDigit = s.includeCheckDigit;

    double v = 0;
    if (numeric(txtMargin, &v))
        mbMargin = v <= 0 ? 3 : v;
    // Must follow the margin update above, since the box widths and the top left corner depend on
    // it.
    const qint32 gap = LabelUnits::mmToTwips(mbMargin);

    // Needed before the boxes are laid out because the outline is the label height plus the code
    // line.
    const qint32 codeHeight = qint32(std::lround(codeFont.size * 32));
    if (limitSize(txtLabelHeight, page.height(), &v)) {
        mbLHeight = LabelUnits::mmToTwips(v);
        outlineHeight = mbLHeight + codeHeight;
    }
    if (limitSize(txtBarCodeLength, page.width(), &v)) {
        mbBWidth = LabelUnits::mmToTwips(v);
        barsBox.width = mbBWidth;
    }
    if (limitSize(txtLabelLength, page.width(), &v)) {
        mbLWidth = LabelUnits::mmToTwips(v);
        outlineWidth = mbLWidth;
        descriptionBox.width = std::max(0, outlineWidth - 2 * gap);
        priceBox.width = descriptionBox.width;
        codeBox.width = std::max(0, descriptionBox.width - codeCaptionWidth);
    }
    if (limitSize(txtBarCodeHeight, page.height(), &v)) {
        if (chkWBarCode) {
            // A zero height lets the code line below move up into the place of the bars.
            barsBox.height = 0;
            barsBox.visible = false;
            mbBHeight = 0;
        } else {
            barsBox.visible = true;
            barsBox.height = mbBHeight = LabelUnits::mmToTwips(v);
        }
    }
    // With the bars switched off the encoder is not run, and the last encoded data and error text
    // stay as they were.
    if (!chkWBarCode) {
        clsBarCode encoder;
        strDataToEncode = encoder.BarEncode(txtDataEnCode, TypeOfBarCode, IncludeCheckDigit, false);
        pbDataCodeN = encoder.pbDataCode;
        encoderError = encoder.errorText();
    }

    // The boxes inside the outline, one under the other.
    descriptionBox.left = descriptionBox.top = gap;
    const int textWidth = descriptionBox.width - 200;
    // The estimate of the wrapped lines, counted for each line of its own (an
    // address has a line break after each of its lines).
    qint64 lines = 0;
    // CR LF is folded into one LF first, otherwise each such break would split twice and count an
    // extra empty line.
    const QStringList paragraphs = QString(txtDescription).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                                       .split(QRegularExpression(QStringLiteral("[\r\n]")));
    // Each paragraph takes its estimated width divided by the text width, plus one, so an empty
    // one still counts as a line. For 40 characters at size 10 and a text width of 3000, 4000 /
    // 3000 gives 1, plus 1 makes 2 lines, and the height becomes 10 * 32 * 2 = 640.
    for (const QString &paragraph : paragraphs)
        lines += textWidth > 0 ? qint64(paragraph.size()) * 10 * qint64(std::lround(descriptionFont.size)) / textWidth + 1
                               : 1;
    descriptionBox.height = qint32(std::lround(descriptionFont.size * 32 * double(lines)));
    descriptionBox.visible = !chkWdescription;
    // The box keeps its own height when hidden; this separate value drops to 0 so that the boxes
    // below close up.
    mbDHeight = chkWdescription ? 0 : descriptionBox.height;

    priceBox.height = qint32(std::lround(priceFont.size * 32));
    priceBox.visible = !chkWPrice;
    mbPHeight = chkWPrice ? 0 : priceBox.height;

    codeBox.height = codeCaption.height = codeHeight;
    codeBox.visible = codeCaption.visible = !chkWCode;
    mbCHeight = chkWCode ? 0 : codeBox.height;

    priceBox.left = barsBox.left = codeCaption.left = descriptionBox.left;
    // With a top of 170 and a description height of 640 the price starts at 868; with the
    // description hidden it starts at 228, as the 58 twips of spacing remain.
    priceBox.top = descriptionBox.top + mbDHeight + 58;
    barsBox.top = priceBox.top + mbPHeight + 58;
    codeCaption.top = codeBox.top = barsBox.top + barsBox.height + 58;
    codeCaption.width = codeCaptionWidth;
    codeBox.left = codeCaption.left + codeCaptionWidth;
}

void LabelDesign::leaveMargin()
{
    if (!numeric(txtMargin))
        txtMargin = QStringLiteral("1");
    UpdateLabel();
}

void LabelDesign::leaveLabelHeight()
{
    UpdateLabel();
}

// Returns a message when the length had to be cut, otherwise an empty string.
QString LabelDesign::leaveLabelLength()
{
    QString message;
    double length = 0;
    if (numeric(txtLabelLength, &length)) {
        const double width = printable().width();
        const double k = LabelUnits::twipsPerMm;
        if (!chkTwoCol && length * k + 1000 > width) {
            message = QStringLiteral("The too large label");
            // Cuts 100 twips deeper than the test demands, so the rounded text passes next time.
            // On A4, 11906 - 1100 leaves 10806, and 10806 + 1000 is below 11906.
            txtLabelLength = mmText((width - 1100) / k);
        } else if (chkTwoCol && length * k * 2 + 2000 > width) {
            message = QStringLiteral("The too large label");
            txtLabelLength = mmText((width - 2100) / (2 * k));
        }
    }
    UpdateLabel();
    return message;
}

void LabelDesign::leaveBarCodeLength()
{
    double bars = 0, label = 0;
    // Bars longer than the label shrink to the label less both margins: a label of 50 with margin
    // 3 gives 44. The margin is the one from the last UpdateLabel.
    if (numeric(txtBarCodeLength, &bars) && numeric(txtLabelLength, &label) && bars > label)
        txtBarCodeLength = QString::number(label - 2 * mbMargin);
    UpdateLabel();
}

void LabelDesign::leaveBarCodeHeight()
{
    double bars = 0, label = 0;
    if (numeric(txtBarCodeHeight, &bars) && numeric(txtLabelHeight, &label) && bars > label)
        txtBarCodeHeight = QString::number(label - 2 * mbMargin);
    UpdateLabel();
}

// A single label switches two columns off, and with two columns an odd number is raised to the
// next even one, 7 to 8. The layout does not depend on the quantity, so UpdateLabel is not called.
void LabelDesign::leaveQuantity()
{
    double v = 0;
    if (!numeric(txtQuantity, &v)) {
        txtQuantity = QStringLiteral("1");
        v = 1;
    }
    const qint64 n = qint64(std::llround(v));
    if (n == 1)
        chkTwoCol = false;
    else if (chkTwoCol && n % 2 != 0)
        txtQuantity = QString::number(n + 1);
}
