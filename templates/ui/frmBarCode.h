#pragma once

#include "templates/catalogue/TemplateFields.h"
#include "templates/layout/LayoutText.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// "Bar Code Properties": the symbology, orientation, code source, hidden text
// and place of a barcode element. The dialog is filled from the element and,
// after OK (pbChange), written back to it; Cancel and the title bar's close
// leave the element as it was.
class frmBarCode : public QDialog
{
    Q_OBJECT

public:
    explicit frmBarCode(QWidget *parent = nullptr);

    bool pbChange = false;

    std::array<QRadioButton *, 13> optBarCode{};
    std::array<QRadioButton *, 2> Option1{};     // vertical, horizontal bars
    std::array<QRadioButton *, 2> optCodeText{}; // constant, from a data field
    QLineEdit *txtCode = nullptr;
    QComboBox *cmbField = nullptr;
    QCheckBox *chkWCode = nullptr;
    QLineEdit *txtLeft = nullptr;
    QLineEdit *txtTop = nullptr;
    QLineEdit *txtWidth = nullptr;
    QLineEdit *txtHeight = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;

    // Fills the dialog from the element and the catalogue list of its band:
    // the field list shows the entry that prints the element's data field
    // (by its field id, and its caption where entries share an id), none
    // when no entry does.
    void load(const Layout::LayoutBarcode &barcode, const TemplateFieldList &fields);
    // Writes the dialog's choices into the element. A data field left as the
    // list showed it keeps the element's own field and caption.
    void apply(Layout::LayoutBarcode &barcode, const TemplateFieldList &fields) const;
    // Millimetres typed into a size box as twips (× 56.7); none when the text
    // is not a number.
    static std::optional<double> twipsOf(const QString &millimetres);

public slots:
    void accept() override;
    void reject() override;

private:
    // The list row load showed for the element's data field (-1: none), and
    // whether the element had a data field.
    int m_shownRow = -1;
    bool m_hadField = false;
};
