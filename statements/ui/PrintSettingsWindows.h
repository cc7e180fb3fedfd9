#pragma once

class AppContext;
class CommandRegistry;

#include "statements/PrintSettingsForm.h"

#include <QDialog>
#include <QMap>
#include <QString>

#include <memory>

class CommonDlg;
class QCheckBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

// The print-settings dialogs of the fixed layouts: the settings of one kind
// shown as a mock-up of the printed page. Every caption is a box placed where
// it prints, in the font of its text group, with its "Don't print" switch
// beside or below it. A caller sets pbRegim (the kind, also the section of
// Kestrova.ini), shows the dialog modally and rereads the file afterwards.
// Showing loads the dialog; OK writes the settings; Cancel writes nothing;
// the logo button writes the company logo at once.
class PrintSettingsWindow : public QDialog
{
    Q_OBJECT
public:
    QString pbRegim;

    // Loads the kind's settings into the boxes (also done when first shown).
    void Form_Load();

    void cmdOk_Click();
    void cmdCancel_Click();
    void cmdLogo_Click();
    // The font button of text group k.
    void cmdFont_Click(int group);

    // The text of caption box n (the comments box too).
    QString boxText(int n) const;
    void setBoxText(int n, const QString &text);

    QMap<int, QLineEdit *> txtFields;
    QPlainTextEdit *txtComments = nullptr; // the comments box, txtFields(20) or (17)
    QMap<int, QCheckBox *> chkFields;
    QPushButton *cmdFont[7] = {};          // cmdFont1 … cmdFont6 at their own number
    QPushButton *cmdLogo = nullptr;
    QLabel *Picture1 = nullptr;
    QPushButton *cmdOk = nullptr;
    QPushButton *cmdCancel = nullptr;
    CommonDlg *dlgCommonDialog = nullptr;
    // Document dialog only (index 1 and 2).
    QLineEdit *TaxRate[3] = {};
    QCheckBox *CalcTax[3] = {};
    QCheckBox *TaxShipping[3] = {};

    PrintSettingsForm::Dialog dialogKind() const { return m_dialog; }
    // The font the dialog holds for group k (what OK writes).
    const PrintSettings::Font &groupFont(int group) const { return m_state.fonts[size_t(group)]; }

protected:
    PrintSettingsWindow(PrintSettingsForm::Dialog dialog, QWidget *parent);
    void showEvent(QShowEvent *event) override;

    // Layout helpers for the three arrangements.
    QLineEdit *box(int n);
    QWidget *boxWidget(int n);
    QCheckBox *sw(int n);
    QPushButton *fontButton(int number);
    // A caption box with its switch under it.
    QWidget *boxWithSwitch(int n, int s);
    // A caption box with its switch beside it.
    QWidget *boxBesideSwitch(int n, int s);
    QWidget *logoBlock();
    QWidget *commandRow();
    QGroupBox *frame(const QString &title);
    // Creates the boxes and switches the arrangement did not place (hidden
    // ones) and the tab order; the last step of a constructor.
    void finishControls();

private:
    PrintSettingsForm form() const;
    void applyGroup(int group);
    void showLogo(const QString &path, bool quiet);
    PrintSettingsForm::State collect() const;

    PrintSettingsForm::Dialog m_dialog;
    PrintSettingsForm::State m_state;
    bool m_loaded = false;
};

// The document kinds ("Invoice", "Order", "POrder", "Receiver" …).
class frmProperties : public PrintSettingsWindow
{
    Q_OBJECT
public:
    explicit frmProperties(QWidget *parent = nullptr);
};

// The payment kinds ("Payment", "PaymentVen").
class frmPropPay : public PrintSettingsWindow
{
    Q_OBJECT
public:
    explicit frmPropPay(QWidget *parent = nullptr);
};

// The statement kinds ("Vendor", and any master list kind but "Customer").
class frmPropStatement : public PrintSettingsWindow
{
    Q_OBJECT
public:
    explicit frmPropStatement(QWidget *parent = nullptr);
};

// Registers the three dialogs with the main window's command registry as
// "frmProperties:<kind>", "frmPropPay:<kind>" and "frmPropStatement:<kind>":
// each opens its dialog modally on the kind with the caption kind + " Options"
// (the statement dialog keeps its own caption).
void registerStatementsCommands(CommandRegistry &registry, AppContext &context);
// Opens the dialog of a kind's family modally; the caption "<kind> Options"
// unless keepCaption.
void showPrintSettings(const QString &kind, QWidget *owner, bool keepCaption = false);
