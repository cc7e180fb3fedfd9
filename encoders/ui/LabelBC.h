#pragma once

#include "core/EditorRequests.h"
#include "encoders/labels/LabelDesign.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPrinter;
class QPushButton;
class QRadioButton;
class StatusLine;

// The wizard's label sheet in the print preview, opened through the
// registry (the rendering window library registers it); the opener returns
// whether a print run was sent.
struct LabelSheetRequest : EditorRequestBase
{
    static constexpr const char *editor = "LabelSheet";
    const LabelDesign *design = nullptr;
    QPrinter *pageSetup = nullptr; // the printer and paper of the page setup, when chosen
};

// "Label Wizard": designs one barcode label on an editable sample (the
// description, price and code boxes sit inside the label's outline over the
// bars) and prints sheets of copies of it through the label sheet preview.
// The caller sets pbProductCode, pbInvDescription and pbSalesPrice and shows
// the window modally; nothing is read back. The rules live in LabelDesign.
class LabelBC : public QDialog
{
    Q_OBJECT

public:
    explicit LabelBC(QWidget *parent = nullptr);
    ~LabelBC() override;

    // The wizard's values; design.pbProductCode ... are the inputs.
    LabelDesign design;
    QString &pbProductCode = design.pbProductCode;
    QString &pbInvDescription = design.pbInvDescription;
    QString &pbSalesPrice = design.pbSalesPrice;

    // Loads the inputs into the boxes and draws the sample (showing the
    // window does it once).
    void Form_Load();
    // Reads every box into the design, recomputes and shows the result.
    void UpdateLabel();
    // The printer of Page Setup, whose page sets the limits and the sheet.
    QPrinter &printer() { return *m_printer; }

    void cmdType_Click();
    void cmdFont_Click();
    void cmdPageSetup_Click();

    // Shows the wizard modally for an item or a party.
    static void showFor(QWidget *owner, const QString &code, const QString &description, const QString &price);

    QLineEdit *txtLabelHeight, *txtLabelLength, *txtBarCodeHeight, *txtBarCodeLength, *txtMargin, *txtQuantity;
    QRadioButton *optBarCode[LabelDesign::SymbologyCount];
    QCheckBox *chkWdescription, *chkWPrice, *chkWBarCode, *chkWCode, *chkTwoCol, *chkWShape, *chkRounded;
    QPlainTextEdit *txtDescription;
    QLineEdit *txtSalesPrice, *txtDataEnCode;
    QLabel *lblCode;
    QWidget *pctBarCode, *Shape1, *picSample;
    QPushButton *cmdType, *cmdFont, *cmdPageSetup, *cmdClose;
    StatusLine *StatusBar1;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void readBoxes();
    void showDesign();
    void leaveBox(QLineEdit *box);
    void applyFont(QWidget *box, const LabelFont &font);

    std::unique_ptr<QPrinter> m_printer;
    QWidget *m_current = nullptr;   // the text box the Font command works on
    bool m_loaded = false;
    bool m_showing = false;
};
