#pragma once

#include <QSizeF>
#include <QString>

#include <functional>

// Millimetres and twips of label measures: true millimetres, 1440 / 25.4
// twips each, the unit the print options and the printer use, so that a
// label printed 60 mm wide is 60 mm wide on the pre-cut sheet.
namespace LabelUnits {
constexpr double twipsPerMm = 1440.0 / 25.4;
qint32 mmToTwips(double mm);
}

// The font of one of the label's text boxes.
struct LabelFont
{
    QString name = QStringLiteral("Arial");
    double size = 8;  // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikethrough = false;
};

// The barcode label wizard without its window: the boxes and switches as
// the user typed and ticked them, and the label's measures in twips that the
// sample and the label sheet are drawn from. Every event of the window has a
// routine here (the leave routines of the size boxes, UpdateLabel); each
// reads the boxes, corrects them where the rules say, and recomputes.
//
// Sizes: heights are checked against the printable height of the printer's
// page, lengths (across the page) against its printable width.
class LabelDesign
{
public:
    // One symbology choice of the window.
    struct Symbology
    {
        const char *caption;
        qint32 type;
        bool includeCheckDigit;
    };
    static constexpr int SymbologyCount = 12;
    static const Symbology &symbology(int option);
    static constexpr int Code39Option = 6;

    // ---- inputs of the caller --------------------------------------------------
    QString pbProductCode;
    QString pbInvDescription;
    QString pbSalesPrice;

    // ---- the boxes and switches, as shown ----------------------------------------
    QString txtLabelHeight = QStringLiteral("40");
    QString txtLabelLength = QStringLiteral("60");
    QString txtBarCodeHeight = QStringLiteral("20");
    QString txtBarCodeLength = QStringLiteral("40");
    QString txtMargin = QStringLiteral("5");
    QString txtQuantity = QStringLiteral("2");
    int optBarCode = Code39Option;
    bool chkWdescription = false;
    bool chkWPrice = false;
    bool chkWBarCode = false;
    bool chkWCode = false;
    bool chkTwoCol = false;
    bool chkWShape = false;
    bool chkRounded = false;
    QString txtDescription;
    QString txtSalesPrice = QStringLiteral("Price:");
    QString txtDataEnCode;
    LabelFont descriptionFont, priceFont, codeFont;

    // ---- outputs (UpdateLabel) -------------------------------------------------------
    QString strDataToEncode;   // bar pattern of the code
    QString pbDataCodeN;       // human-readable text of the code
    QString encoderError;      // why the code could not be encoded; empty when it could
    double mbMargin = 5;       // mm; 3 when the margin box holds 0 or less
    qint32 mbLHeight = 0, mbLWidth = 0, mbBHeight = 0, mbBWidth = 0;
    qint32 mbDHeight = 0, mbPHeight = 0, mbCHeight = 0;
    qint32 TypeOfBarCode = 3;
    bool IncludeCheckDigit = true;
    // The sample: the outline's size and the boxes' places in twips from the
    // outline's top-left corner.
    struct Box
    {
        qint32 left = 0, top = 0, width = 0, height = 0;
        bool visible = true;
    };
    qint32 outlineWidth = 0, outlineHeight = 0;
    Box descriptionBox, priceBox, barsBox, codeCaption, codeBox;
    qint32 codeCaptionWidth = 600;   // width of "Code:" in twips (the window measures it)

    // The printable size of the printer's page in twips (width, height).
    // Unset: an A4 sheet.
    std::function<QSizeF()> printableSize;

    // ---- routines --------------------------------------------------------------------
    // Loading: the inputs go into the boxes (the price between two blanks),
    // "CODE 39" is chosen and the label is updated.
    void Form_Load();
    // Recomputes the outputs and the sample from the boxes.
    void UpdateLabel();
    // Leaving a box: its corrections, then (except the quantity) UpdateLabel.
    void leaveMargin();
    void leaveLabelHeight();
    // Returns the message to show ("The too large label") or "".
    QString leaveLabelLength();
    void leaveBarCodeLength();
    void leaveBarCodeHeight();
    // Leaving the quantity box or a click on "Print two columns".
    void leaveQuantity();

    // A text that counts as a number, and its value.
    static bool numeric(const QString &text, double *value = nullptr);
    // A number of millimetres as the boxes show a corrected size ("0.00").
    static QString mmText(double mm);

private:
    QSizeF printable() const;
    // Applies the size limits to a box: below 10 mm it becomes 10, above the
    // limit it becomes the limit. Returns the value in mm, or nothing when
    // the box holds no number.
    bool limitSize(QString &box, double limitTwips, double *mm);
};
