/*
 * Lets the user edit one bar code element of a layout. The caller runs load() to fill the
 * controls, shows the dialog, and calls apply() to write them back; pbChange tells whether it was
 * closed with OK, and apply() does not check it. load() also records whether the element had a
 * data field and which row showed it, and apply() needs both to tell an untouched field from a new
 * choice. Sizes are shown in millimetres and stored in whole twips.
 */
#include "templates/ui/frmBarCode.h"

#include "templates/designer/DesignerModel.h"
#include "templates/drawing/BarcodeGeometry.h"
#include "templates/drawing/LayoutDrawing.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>

frmBarCode::frmBarCode(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmBarCode"));
    setWindowTitle(QStringLiteral("Bar Code Properties"));
    auto *outer = new QVBoxLayout(this);

    auto *types = new QGroupBox(QStringLiteral("Bar code type"), this);
    auto *typeGrid = new QGridLayout(types);
    // Must hold at least 13 captions, in the order of the choice numbers: a button's index is the
    // number that load() and apply() exchange with Designer.
    const QStringList captions = Designer::barcodeChoiceCaptions();
    for (int i = 0; i < 13; ++i) {
        optBarCode[size_t(i)] = new QRadioButton(captions.at(i), types);
        optBarCode[size_t(i)]->setObjectName(QStringLiteral("optBarCode%1").arg(i));
        // Fills the grid by columns of seven: button 6 ends the first column, and button 8 lands
        // in row 1 of the second.
        typeGrid->addWidget(optBarCode[size_t(i)], i % 7, i / 7);
    }
    outer->addWidget(types);

    auto *middle = new QHBoxLayout;
    auto *orientation = new QGroupBox(QStringLiteral("Orientation"), this);
    auto *orientationBox = new QVBoxLayout(orientation);
    Option1[0] = new QRadioButton(QStringLiteral("&Vertical bars"), orientation);
    Option1[1] = new QRadioButton(QStringLiteral("&Horisontal bars"), orientation);
    for (int i = 0; i < 2; ++i) {
        Option1[size_t(i)]->setObjectName(QStringLiteral("Option1_%1").arg(i));
        orientationBox->addWidget(Option1[size_t(i)]);
    }
    middle->addWidget(orientation);

    auto *place = new QGroupBox(this);
    auto *placeGrid = new QGridLayout(place);
    const char *names[] = {"txtLeft", "txtTop", "txtWidth", "txtHeight"};
    const char *labels[] = {"&Left", "&Top", "&Width", "H&eight"};
    // Pointers to the members, so that one loop can create and store all four boxes. The order
    // must match that of names and labels above.
    std::array<QLineEdit **, 4> boxes = {&txtLeft, &txtTop, &txtWidth, &txtHeight};
    for (int i = 0; i < 4; ++i) {
        auto *edit = new QLineEdit(place);
        edit->setObjectName(QString::fromLatin1(names[i]));
        edit->setMaximumWidth(80);
        auto *label = new QLabel(QString::fromLatin1(labels[i]), place);
        label->setBuddy(edit);
        placeGrid->addWidget(label, i, 0);
        placeGrid->addWidget(edit, i, 1);
        placeGrid->addWidget(new QLabel(QStringLiteral("mm"), place), i, 2);
        *boxes[size_t(i)] = edit;
    }
    middle->addWidget(place);
    outer->addLayout(middle);

    auto *source = new QGridLayout;
    optCodeText[0] = new QRadioButton(QStringLiteral("Code C&onstant"), this);
    optCodeText[1] = new QRadioButton(QStringLiteral("Code from data &field"), this);
    optCodeText[0]->setObjectName(QStringLiteral("optCodeText0"));
    optCodeText[1]->setObjectName(QStringLiteral("optCodeText1"));
    txtCode = new QLineEdit(this);
    txtCode->setObjectName(QStringLiteral("txtCode"));
    cmbField = new QComboBox(this);
    cmbField->setObjectName(QStringLiteral("cmbField"));
    cmbField->setMinimumContentsLength(24);
    // The width follows the 24 characters set above, so long field captions do not widen the
    // dialog.
    cmbField->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Each set of options is one exclusive group.
    auto *sourceGroup = new QButtonGroup(this);
    sourceGroup->addButton(optCodeText[0]);
    sourceGroup->addButton(optCodeText[1]);
    auto *orientationGroup = new QButtonGroup(this);
    orientationGroup->addButton(Option1[0]);
    orientationGroup->addButton(Option1[1]);
    auto *typeGroup = new QButtonGroup(this);
    for (QRadioButton *o : optBarCode)
        typeGroup->addButton(o);
    source->addWidget(optCodeText[0], 0, 0);
    source->addWidget(txtCode, 0, 1);
    source->addWidget(optCodeText[1], 1, 0);
    source->addWidget(cmbField, 1, 1);
    outer->addLayout(source);
    // Choosing a data field is choosing the code from a data field.
    connect(cmbField, &QComboBox::activated, this, [this](int row) {
        // The activated signal comes from the user's choice, not from setCurrentIndex(), so load()
        // can select a row without switching the option. Picking the blank row leaves the option
        // as it is.
        if (!cmbField->itemText(row).trimmed().isEmpty())
            optCodeText[1]->setChecked(true);
    });

    chkWCode = new QCheckBox(QStringLiteral("&Not show text  Code"), this);
    chkWCode->setObjectName(QStringLiteral("chkWCode"));
    outer->addWidget(chkWCode);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    outer->addLayout(buttons);
    connect(cmdOK, &QPushButton::clicked, this, &frmBarCode::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &frmBarCode::reject);
}

void frmBarCode::accept()
{
    // Set before the base call, which closes the dialog and sends its signals, so that whoever
    // reacts to them reads the right value.
    pbChange = true;
    QDialog::accept();
}

void frmBarCode::reject()
{
    // Cancel, Escape and the title bar's close all change nothing.
    pbChange = false;
    QDialog::reject();
}

void frmBarCode::load(const Layout::LayoutBarcode &barcode, const TemplateFieldList &fields)
{
    cmbField->clear();
    cmbField->addItem(QString(), 0);
    // Entries count from 1 up to and including UpperBound. Those without a caption are skipped, so
    // rows and entry numbers can drift apart: if entry 2 is blank, row 2 holds entry 3. The item
    // data carries the entry number, and 0 marks the blank first row.
    for (int i = 1; i <= TemplateFieldList::UpperBound; ++i)
        if (!fields.at(i).caption.trimmed().isEmpty())
            cmbField->addItem(fields.at(i).caption.trimmed(), i);
    txtCode->setText(barcode.code.trimmed());
    chkWCode->setChecked(barcode.hideText);
    m_hadField = !barcode.dataField.trimmed().isEmpty();
    if (!m_hadField) {
        optCodeText[0]->setChecked(true);
        cmbField->setCurrentIndex(-1);
    } else {
        optCodeText[1]->setChecked(true);
        // The entry that prints the element's field, not the first entry of
        // its caption: a caption may name an entry of another field.
        const int entry = fields.entryPrinting(barcode.dataField, barcode.dataCaption, QString());
        // When no entry prints the field, or its entry was skipped for want of a caption, the
        // combo shows nothing. The element still counts as having a field.
        cmbField->setCurrentIndex(entry > 0 ? cmbField->findData(entry) : -1);
    }
    // Taken after the selection is settled, -1 included, as apply() compares the row on closing
    // with this one.
    m_shownRow = cmbField->currentIndex();
    // 50 selects vertical bars and every other value horizontal ones; apply() writes back 50 or
    // 51.
    Option1[barcode.orientation != 50 ? 1 : 0]->setChecked(true);
    // The result is used as an index unchecked, so it has to lie between 0 and 12.
    optBarCode[size_t(Designer::NumberBarCode(barcode.symbology))]->setChecked(true);
    txtHeight->setText(Designer::mmText(barcode.height));
    txtWidth->setText(Designer::mmText(barcode.width));
    txtTop->setText(Designer::mmText(barcode.top));
    txtLeft->setText(Designer::mmText(barcode.left));
}

std::optional<double> frmBarCode::twipsOf(const QString &millimetres)
{
    bool ok = false;
    // The C locale comes first, so a decimal point is understood whatever the user's settings;
    // text it refuses is read again by the default locale. Empty text fails both.
    double mm = QLocale::c().toDouble(millimetres.trimmed(), &ok);
    if (!ok)
        mm = QLocale().toDouble(millimetres.trimmed(), &ok);
    // The conversion can accept words for infinity and not-a-number, which could not be rounded to
    // twips later.
    if (!ok || !std::isfinite(mm))
        return std::nullopt;
    return mm * Designer::TwipsPerMm;
}

void frmBarCode::apply(Layout::LayoutBarcode &barcode, const TemplateFieldList &fields) const
{
    barcode.code = txtCode->text().trimmed();
    barcode.orientation = Option1[1]->isChecked() ? 51 : 50;
    const QString listed = cmbField->currentText().trimmed();
    // A data field left as the list showed it: the element keeps its own.
    const bool fromField = !optCodeText[0]->isChecked();
    // True when the source is still a data field and the row has not moved since load(). This
    // covers row -1: an element whose field is not in the list keeps its caption and field after
    // OK, rather than losing them because the combo could not show them.
    const bool asShown = fromField && m_hadField && cmbField->currentIndex() == m_shownRow;
    if (fromField && !asShown && !listed.isEmpty()) {
        barcode.dataCaption = listed;
        // Cleared first, so that if the row carries no valid entry number the new caption is not
        // left paired with the old field.
        barcode.dataField.clear();
        const int entry = cmbField->currentIndex() > 0 ? cmbField->currentData().toInt() : 0;
        if (entry > 0 && entry <= TemplateFieldList::UpperBound)
            barcode.dataField = fields.at(entry).fieldId;
    } else if (!asShown) {
        // Reached for a constant code, or for a data field with a blank row newly chosen: the
        // element ends with no field.
        barcode.dataCaption.clear();
        barcode.dataField.clear();
    }
    barcode.hideText = chkWCode->isChecked();
    // Stands when no type button is checked, which load() rules out by checking one.
    int choice = 6;
    for (int i = 0; i < 13; ++i)
        if (optBarCode[size_t(i)]->isChecked())
            choice = i;
    barcode.symbology = Designer::barcodeNameOfChoice(choice);
    const std::array<std::pair<QLineEdit *, qint32 *>, 4> sizes = {
        {{txtHeight, &barcode.height}, {txtWidth, &barcode.width}, {txtTop, &barcode.top}, {txtLeft, &barcode.left}}};
    // Each box is handled on its own: one that cannot be read leaves its old value in the element,
    // while the others are still stored.
    for (const auto &[box, target] : sizes) {
        const std::optional<double> twips = twipsOf(box->text());
        // A limit of 1e9 twips either way keeps the rounded value within qint32, which ends at
        // 2147483647.
        if (!twips || std::fabs(*twips) > 1e9)
            continue;
        // Comparing the target's address tells sizes from positions: left and top may be negative,
        // for an element that starts outside the origin.
        if (*twips < 0 && (target == &barcode.height || target == &barcode.width))
            continue; // no negative sizes
        // The layout keeps whole twips.
        *target = qint32(std::lround(*twips));
    }
}

#include "moc_frmBarCode.cpp"
