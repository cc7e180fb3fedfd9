/*
 * Lets the user edit a label design and shows it as a live sample. Data runs in a circle:
 * readBoxes copies the widgets into design, design recalculates, and showDesign writes the results
 * back and places the sample's parts. While showDesign runs, m_showing is set so that the events
 * it causes do not start another round. Form_Load has to run before the window is used, either
 * from showFor or from the first showEvent. One printer object serves the page setup, the
 * printable size used by design and the print request.
 */
#include "encoders/ui/LabelBC.h"

#include "core/CommandRegistry.h"
#include "core/CommonDlgRules.h"
#include "core/Twips.h"
#include "core/ui/CommonDlg.h"
#include "core/ui/FontSettings.h"
#include "core/ui/StatusLine.h"
#include "platform/Dialogs.h"
#include "platform/Fonts.h"
#include "platform/Sound.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cmath>
#include <exception>

namespace {

// Room around the outline inside the sample area, in pixels.
constexpr int sampleInset = 8;

// The label's outline, plain or with rounded corners.
class SampleOutline : public QWidget
{
public:
    // Keeps a reference, not a copy, so each repaint shows the current settings; the design has to
    // exist for as long as the widget can paint.
    SampleOutline(const LabelDesign &design, QWidget *parent) : QWidget(parent), m_design(design)
    {
        // The outline is only a drawing, so clicks pass through it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing, m_design.chkRounded);
        p.setPen(QPen(Qt::black, 1));
        // A one-pixel pen is centred on its path. Moving the path in by half a pixel keeps the
        // whole line inside: in a widget 100 wide it runs from 0.5 to 99.5 and covers 0 to 100.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        if (m_design.chkRounded)
            p.drawRoundedRect(r, 12, 12);
        else
            p.drawRect(r);
    }

private:
    const LabelDesign &m_design;
};

// The sample's bars: the pattern across the picture's full height, one
// module every width / pattern length.
class SampleBars : public QWidget
{
public:
    SampleBars(const LabelDesign &design, QWidget *parent) : QWidget(parent), m_design(design) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        const QString &pattern = m_design.strDataToEncode;
        if (pattern.isEmpty())
            return;
        // Whole twips per module, rounded down. A box 2000 wide with a pattern of 95 gives 21, so
        // the bars cover 1995 and the last 5 stay white. A pattern longer than the width gives 0,
        // and no bars are drawn.
        const int w = m_design.barsBox.width / int(pattern.size());
        if (w <= 0)
            return;
        // Kept as a fraction so that bar edges are not rounded to pixels one by one, which would
        // make equal modules differ in width.
        const double scale = 1.0 / Twips::perPixel;
        // k counts from 1, so module k starts at w * (k - 1): with w = 21 the third starts at 42
        // twips. A character other than '1' leaves its module white.
        for (int k = 1; k <= pattern.size(); ++k)
            if (pattern.at(k - 1) == QLatin1Char('1'))
                p.fillRect(QRectF(w * (k - 1) * scale, 0, w * scale, height()), Qt::black);
    }

private:
    const LabelDesign &m_design;
};

// Returns the pointer in its own type, so a widget can be created, named and assigned in one
// expression.
template <typename W>
W *named(W *w, const char *name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

int px(qint32 twips)
{
    return Twips::toPixels(twips);
}

LabelFont labelFontOf(const QFont &f)
{
    LabelFont l;
    l.name = f.family();
    // pointSizeF is -1 for a font whose size was set in pixels; 8 is then used, the size the
    // constructor gives the sample's boxes.
    l.size = f.pointSizeF() > 0 ? f.pointSizeF() : 8;
    l.bold = f.bold();
    l.italic = f.italic();
    l.underline = f.underline();
    l.strikethrough = f.strikeOut();
    return l;
}

}

// Builds and connects the widgets only; their contents come from design in Form_Load and
// showDesign.
LabelBC::LabelBC(QWidget *parent)
    : QDialog(parent), m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    setObjectName(QStringLiteral("LabelBC"));
    setWindowTitle(QStringLiteral("Label Wizard"));
    m_printer->setPageOrientation(QPageLayout::Portrait);
    // A callback rather than a stored size, so a page setup change counts from the next
    // calculation on. Inches become twips: a printable width of 8 inches gives 11520.
    design.printableSize = [this] {
        const QRectF r = m_printer->pageLayout().paintRect(QPageLayout::Inch);
        return QSizeF(r.width() * 1440, r.height() * 1440);
    };

    // The sample: the outline with the boxes and the bars inside it.
    picSample = named(new QWidget(this), "picSample");
    Shape1 = named(new SampleOutline(design, picSample), "Shape1");
    txtDescription = named(new QPlainTextEdit(picSample), "txtDescription");
    // Without this the Tab key would type a tab into the description instead of moving to the
    // price.
    txtDescription->setTabChangesFocus(true);
    txtDescription->setFrameShape(QFrame::NoFrame);
    txtDescription->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtDescription->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With no document margin, frame or scroll bars the text starts at the corner of the box that
    // design worked out.
    txtDescription->document()->setDocumentMargin(0);
    txtSalesPrice = named(new QLineEdit(picSample), "txtSalesPrice");
    txtSalesPrice->setFrame(false);
    pctBarCode = named(new SampleBars(design, picSample), "pctBarCode");
    lblCode = named(new QLabel(QStringLiteral("Code:"), picSample), "lblCode");
    txtDataEnCode = named(new QLineEdit(picSample), "txtDataEnCode");
    txtDataEnCode->setFrame(false);
    // The casts give the list one common element type; the three classes differ.
    for (QWidget *box : {static_cast<QWidget *>(txtDescription), static_cast<QWidget *>(txtSalesPrice),
                         static_cast<QWidget *>(txtDataEnCode)}) {
        // The filter notes which box was last entered and recalculates when one is left.
        box->installEventFilter(this);
        box->setFont(QFont(Fonts::family(QStringLiteral("Arial")), 8));
    }
    lblCode->setFont(txtDataEnCode->font());

    // Symbology choices.
    auto *types = named(new QGroupBox(QStringLiteral("Bar code types:"), this), "fraTypes");
    auto *typesLayout = new QVBoxLayout(types);
    // The button's index is the value kept in design.optBarCode, so the buttons must stay in the
    // order of LabelDesign::symbology.
    for (int i = 0; i < LabelDesign::SymbologyCount; ++i) {
        optBarCode[i] = new QRadioButton(QString::fromLatin1(LabelDesign::symbology(i).caption), types);
        optBarCode[i]->setObjectName(QStringLiteral("optBarCode%1").arg(i));
        typesLayout->addWidget(optBarCode[i]);
        // A change of choice toggles two buttons, one off and one on; only the one switched on
        // recalculates. The m_showing test leaves out the setChecked call in showDesign.
        connect(optBarCode[i], &QRadioButton::toggled, this, [this](bool on) {
            if (on && !m_showing)
                UpdateLabel();
        });
    }
    typesLayout->addStretch(1);

    // Sizes and switches.
    auto *options = named(new QGroupBox(this), "fraOptions");
    auto *grid = new QGridLayout(options);
    // Each logical column takes two grid columns, label then box: column 1 uses grid columns 2 and
    // 3. The buddy link lets the label's Alt key move the focus to the box.
    auto sizeBox = [&](const char *name, const QString &caption, int row, int column) {
        auto *box = named(new QLineEdit(options), name);
        box->setAlignment(Qt::AlignRight);
        box->setMaximumWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("0000000.00")) + 12);
        auto *label = new QLabel(caption, options);
        label->setBuddy(box);
        grid->addWidget(label, row, column * 2);
        grid->addWidget(box, row, column * 2 + 1);
        // editingFinished comes with Enter or when the focus leaves, so a half-typed number is not
        // worked on.
        connect(box, &QLineEdit::editingFinished, this, [this, box] { leaveBox(box); });
        return box;
    };
    txtLabelHeight = sizeBox("txtLabelHeight", QStringLiteral("Label &Height"), 0, 0);
    txtLabelLength = sizeBox("txtLabelLength", QStringLiteral("Label &Length"), 1, 0);
    txtBarCodeHeight = sizeBox("txtBarCodeHeight", QStringLiteral("Bar Code H&eight"), 0, 1);
    txtBarCodeLength = sizeBox("txtBarCodeLength", QStringLiteral("Bar Code Le&ngth"), 1, 1);
    txtMargin = sizeBox("txtMargin", QStringLiteral("&Margin"), 0, 2);
    txtQuantity = sizeBox("txtQuantity", QStringLiteral("&Quantity Labels"), 1, 2);
    // Spans two grid columns, in line with the label and box pairs above it.
    auto check = [&](const char *name, const QString &caption, int row, int column) {
        auto *c = named(new QCheckBox(caption, options), name);
        grid->addWidget(c, row, column * 2, 1, 2);
        return c;
    };
    chkWdescription = check("chkWdescription", QStringLiteral("Without &description"), 2, 0);
    chkWPrice = check("chkWPrice", QStringLiteral("Without &price"), 3, 0);
    chkWBarCode = check("chkWBarCode", QStringLiteral("Without &Bar code"), 2, 1);
    chkWCode = check("chkWCode", QStringLiteral("Without C&ode"), 3, 1);
    chkTwoCol = check("chkTwoCol", QStringLiteral("Print t&wo columns"), 2, 2);
    chkWShape = check("chkWShape", QStringLiteral("Print without s&hape"), 3, 2);
    chkRounded = check("chkRounded", QStringLiteral("Ro&unded Rectangle"), 4, 0);
    // clicked is emitted for the user's own action and not for setChecked, so writing a switch
    // from code does not recalculate.
    for (QCheckBox *c : {chkWdescription, chkWPrice, chkWBarCode, chkWCode, chkRounded})
        connect(c, &QCheckBox::clicked, this, [this] { UpdateLabel(); });
    // Only stored in design; the sample keeps its outline whatever this switch says.
    connect(chkWShape, &QCheckBox::clicked, this, [this] { readBoxes(); });
    // Treated as if the quantity box had been left, so design applies its quantity rule with the
    // new column setting.
    connect(chkTwoCol, &QCheckBox::clicked, this, [this] { leaveBox(txtQuantity); });

    cmdType = named(new QPushButton(QStringLiteral("&Print"), this), "cmdType");
    cmdFont = named(new QPushButton(QStringLiteral("&Font"), this), "cmdFont");
    cmdPageSetup = named(new QPushButton(QStringLiteral("Pa&ge Setup"), this), "cmdPageSetup");
    cmdClose = named(new QPushButton(QStringLiteral("&Close"), this), "cmdClose");
    // In a dialog an auto-default button is pressed by Enter, so without this, finishing a size
    // with Enter could also start a print.
    for (QPushButton *b : {cmdType, cmdFont, cmdPageSetup, cmdClose})
        b->setAutoDefault(false);
    connect(cmdType, &QPushButton::clicked, this, &LabelBC::cmdType_Click);
    connect(cmdFont, &QPushButton::clicked, this, &LabelBC::cmdFont_Click);
    connect(cmdPageSetup, &QPushButton::clicked, this, &LabelBC::cmdPageSetup_Click);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    StatusBar1 = named(new StatusLine(this), "StatusBar1");

    auto *top = new QHBoxLayout;
    top->addWidget(picSample, 1, Qt::AlignLeft | Qt::AlignTop);
    top->addWidget(types);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton *b : {cmdType, cmdFont, cmdPageSetup, cmdClose})
        buttons->addWidget(b);
    auto *main = new QVBoxLayout(this);
    main->addLayout(top, 1);
    main->addWidget(options);
    main->addLayout(buttons);
    main->addWidget(StatusBar1);

    setTabOrder(txtDescription, txtSalesPrice);
    setTabOrder(txtSalesPrice, txtDataEnCode);
    setTabOrder(txtDataEnCode, txtLabelHeight);
    setTabOrder(txtLabelHeight, txtLabelLength);
    setTabOrder(txtLabelLength, txtBarCodeHeight);
    setTabOrder(txtBarCodeHeight, txtBarCodeLength);
    setTabOrder(txtBarCodeLength, txtMargin);
    setTabOrder(txtMargin, txtQuantity);
    // Until one of the sample's boxes gets the focus, the Font button works on the description.
    m_current = txtDescription;
}

// The child widgets are deleted by the base class destructor, when design and the printer are
// already gone, so a late signal or focus event would work on destroyed members.
LabelBC::~LabelBC()
{
    // Hiding the window on its way out moves the focus out of a box; nothing
    // of the wizard may answer that any more.
    for (QWidget *child : findChildren<QWidget *>()) {
        disconnect(child, nullptr, this, nullptr);
        child->removeEventFilter(this);
    }
}

// Shows the wizard as a modal window and returns when it is closed. Form_Load is called here,
// after the texts are set, so the showEvent that follows finds m_loaded set and does not load
// again.
void LabelBC::showFor(QWidget *owner, const QString &code, const QString &description, const QString &price)
{
    LabelBC w(owner);
    w.pbProductCode = code;
    w.pbInvDescription = description;
    w.pbSalesPrice = price;
    w.Form_Load();
    w.exec();
}

// The order matters: the user's font is applied first, then the caption width and the fonts are
// read from the widgets, and only then does design calculate with them.
void LabelBC::Form_Load()
{
    try {
        Module1::ApplyFormFont(this);
    } catch (const std::exception &e) {
        // The window keeps its own font.
        qWarning("Label: the user font was not applied: %s", e.what());
    }
    // Measured from the caption in its present font, with 4 pixels to spare, and handed over in
    // twips, the unit design works in.
    design.codeCaptionWidth = Twips::fromPixels(lblCode->sizeHint().width() + 4);
    design.descriptionFont = labelFontOf(txtDescription->font());
    design.priceFont = labelFontOf(txtSalesPrice->font());
    design.codeFont = labelFontOf(txtDataEnCode->font());
    design.Form_Load();
    m_current = txtDescription;
    // Set before showDesign, which writes the status line only once this is true; it also stops
    // showEvent from loading a second time.
    m_loaded = true;
    showDesign();
    StatusBar1->setStext(design.encoderError.isEmpty() ? QStringLiteral("Create any label") : design.encoderError);
}

void LabelBC::showEvent(QShowEvent *event)
{
    // Covers a caller that shows the window without showFor. Loading comes before the base call,
    // so the window appears with its contents in place.
    if (!m_loaded)
        Form_Load();
    QDialog::showEvent(event);
    txtDescription->setFocus();
}

// Copies each input into design without calculating. The sizes go over as typed text; reading and
// checking them is left to the design's own methods.
void LabelBC::readBoxes()
{
    design.txtLabelHeight = txtLabelHeight->text();
    design.txtLabelLength = txtLabelLength->text();
    design.txtBarCodeHeight = txtBarCodeHeight->text();
    design.txtBarCodeLength = txtBarCodeLength->text();
    design.txtMargin = txtMargin->text();
    design.txtQuantity = txtQuantity->text();
    // Should no button be checked, design keeps its earlier choice.
    for (int i = 0; i < LabelDesign::SymbologyCount; ++i)
        if (optBarCode[i]->isChecked())
            design.optBarCode = i;
    design.chkWdescription = chkWdescription->isChecked();
    design.chkWPrice = chkWPrice->isChecked();
    design.chkWBarCode = chkWBarCode->isChecked();
    design.chkWCode = chkWCode->isChecked();
    design.chkTwoCol = chkTwoCol->isChecked();
    design.chkWShape = chkWShape->isChecked();
    design.chkRounded = chkRounded->isChecked();
    design.txtDescription = txtDescription->toPlainText();
    design.txtSalesPrice = txtSalesPrice->text();
    design.txtDataEnCode = txtDataEnCode->text();
}

// Takes in all widgets, recalculates and redraws. showDesign also runs after an exception, so the
// window shows the state design is really in.
void LabelBC::UpdateLabel()
{
    try {
        readBoxes();
        design.UpdateLabel();
    } catch (const std::exception &e) {
        Dialogs::MsgBox(QString::fromUtf8(e.what()));
    }
    showDesign();
}

// Reads all the boxes but applies only the rule of the one that was left, since changing one size
// may adjust others. leaveLabelLength can return a message and the other rules report by
// exception; either way the text is shown after showDesign, with the sample already up to date
// behind it.
void LabelBC::leaveBox(QLineEdit *box)
{
    if (m_showing)
        return;
    readBoxes();
    QString message;
    try {
        if (box == txtMargin)
            design.leaveMargin();
        else if (box == txtLabelHeight)
            design.leaveLabelHeight();
        else if (box == txtLabelLength)
            message = design.leaveLabelLength();
        else if (box == txtBarCodeLength)
            design.leaveBarCodeLength();
        else if (box == txtBarCodeHeight)
            design.leaveBarCodeHeight();
        else if (box == txtQuantity)
            design.leaveQuantity();
    } catch (const std::exception &e) {
        message = QString::fromUtf8(e.what());
    }
    showDesign();
    if (!message.isEmpty())
        Dialogs::MsgBox(message);
}

// Writes design back to the widgets, places the sample's parts and enlarges the window if needed.
void LabelBC::showDesign()
{
    // Hiding a box that has the focus sends FocusOut, which would otherwise call UpdateLabel in
    // the middle of this method. The blockers cover only the size boxes; the flag covers the rest.
    m_showing = true;
    const QSignalBlocker blockers[] = {QSignalBlocker(txtLabelHeight), QSignalBlocker(txtLabelLength),
                                       QSignalBlocker(txtBarCodeHeight), QSignalBlocker(txtBarCodeLength),
                                       QSignalBlocker(txtMargin), QSignalBlocker(txtQuantity)};
    // Setting an equal text would still move the cursor and clear the selection and undo history,
    // so unchanged boxes are left alone.
    auto setText = [](QLineEdit *box, const QString &text) {
        if (box->text() != text)
            box->setText(text);
    };
    setText(txtLabelHeight, design.txtLabelHeight);
    setText(txtLabelLength, design.txtLabelLength);
    setText(txtBarCodeHeight, design.txtBarCodeHeight);
    setText(txtBarCodeLength, design.txtBarCodeLength);
    setText(txtMargin, design.txtMargin);
    setText(txtQuantity, design.txtQuantity);
    setText(txtSalesPrice, design.txtSalesPrice);
    setText(txtDataEnCode, design.txtDataEnCode);
    if (txtDescription->toPlainText() != design.txtDescription)
        txtDescription->setPlainText(design.txtDescription);
    // Makes the button emit toggled, which its handler ignores while m_showing is set.
    optBarCode[design.optBarCode]->setChecked(true);
    // The only check box written back; the others are just read from the window.
    chkTwoCol->setChecked(design.chkTwoCol);

    // The sample, in twips from the outline's corner.
    Shape1->setGeometry(sampleInset, sampleInset, px(design.outlineWidth), px(design.outlineHeight));
    // Boxes are measured from the outline's corner, which itself lies sampleInset pixels inside
    // picSample. Width and height are at least one pixel, even for an empty box.
    auto place = [](QWidget *w, const LabelDesign::Box &b) {
        w->setGeometry(sampleInset + px(b.left), sampleInset + px(b.top), std::max(1, px(b.width)),
                       std::max(1, px(b.height)));
        w->setVisible(b.visible);
    };
    place(txtDescription, design.descriptionBox);
    place(txtSalesPrice, design.priceBox);
    place(pctBarCode, design.barsBox);
    place(lblCode, design.codeCaption);
    place(txtDataEnCode, design.codeBox);
    // The sample area holds the outline and anything that reaches past it.
    int right = Shape1->geometry().right(), bottom = Shape1->geometry().bottom();
    for (QWidget *w : {static_cast<QWidget *>(txtDescription), static_cast<QWidget *>(txtSalesPrice), pctBarCode,
                       static_cast<QWidget *>(lblCode), static_cast<QWidget *>(txtDataEnCode)}) {
        // isVisibleTo answers as if picSample were on screen, so this also works before the window
        // is shown, when isVisible is false for all its children.
        if (!w->isVisibleTo(picSample))
            continue;
        right = std::max(right, w->geometry().right());
        bottom = std::max(bottom, w->geometry().bottom());
    }
    // right() is the last pixel inside a rectangle, hence the 1. An outline 200 wide at inset 8
    // ends at 207, and 207 + 8 + 1 = 216, which is 200 with 8 on each side.
    picSample->setFixedSize(right + sampleInset + 1, bottom + sampleInset + 1);
    // Keeps the outline beneath the boxes, so it does not draw over their contents.
    Shape1->lower();
    // Rounding or the bar pattern can change while the geometry stays the same, so both drawings
    // are told to repaint.
    Shape1->update();
    pctBarCode->update();
    if (m_loaded)
        StatusBar1->setStext(design.encoderError.isEmpty() ? QStringLiteral("Create any label") : design.encoderError);
    // The window grows to fit the sample.
    if (layout()) {
        // Applies the sample's new fixed size at once; otherwise sizeHint could still give the old
        // one. The window only grows: a smaller label leaves it as it is.
        layout()->activate();
        const QSize need = sizeHint();
        if (width() < need.width() || height() < need.height())
            resize(std::max(width(), need.width()), std::max(height(), need.height()));
    }
    // Cleared last, so that events caused by the resize are ignored too.
    m_showing = false;
}

// Clicking the Font button takes the focus away from the text, so the last box entered is
// remembered here for cmdFont_Click. Leaving a box is also what brings its typed text into design.
// The event is only observed and always goes on to the base class.
bool LabelBC::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txtDescription || watched == txtSalesPrice || watched == txtDataEnCode) {
        if (event->type() == QEvent::FocusIn)
            m_current = static_cast<QWidget *>(watched);
        else if (event->type() == QEvent::FocusOut && !m_showing)
            UpdateLabel();
    }
    return QDialog::eventFilter(watched, event);
}

void LabelBC::applyFont(QWidget *box, const LabelFont &font)
{
    QFont f(Fonts::family(font.name));
    f.setPointSizeF(font.size);
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    f.setStrikeOut(font.strikethrough);
    box->setFont(f);
    // The "Code:" caption has no font setting of its own and follows the code box.
    if (box == txtDataEnCode)
        lblCode->setFont(f);
}

void LabelBC::cmdFont_Click()
{
    QWidget *box = m_current ? m_current : txtDescription;
    // A box other than the price or the code means the description, which is also the default when
    // none was entered.
    LabelFont *target = box == txtSalesPrice ? &design.priceFont
                        : box == txtDataEnCode ? &design.codeFont
                                               : &design.descriptionFont;
    try {
        CommonDlg dialog(this);
        dialog.hOwner = this;
        dialog.CancelError = true;
        dialog.FontName = target->name;
        // The dialog takes whole points, so the size is rounded: 8.25 is offered as 8 and 9.5 as
        // 10.
        dialog.FontSize = int(std::lround(target->size));
        dialog.FontBold = target->bold;
        dialog.FontItalic = target->italic;
        dialog.FontUnderline = target->underline;
        dialog.FontStrikethru = target->strikethrough;
        dialog.ShowFont();
        if (dialog.flags == 0)
            return;   // cancelled: nothing changes
        LabelFont chosen;
        chosen.name = dialog.FontName;
        chosen.size = dialog.FontSize;   // whole points
        chosen.bold = dialog.FontBold;
        chosen.italic = dialog.FontItalic;
        chosen.underline = dialog.FontUnderline;
        chosen.strikethrough = dialog.FontStrikethru;
        *target = chosen;
        // showDesign does not set fonts, so the widget gets its new font here, before UpdateLabel
        // works out the layout with it.
        applyFont(box, chosen);
        UpdateLabel();
    } catch (const std::exception &e) {
        Sound::Beep();
        Dialogs::MsgBox(QString::fromUtf8(e.what()), Dialogs::OkOnly, QStringLiteral("Error Message"));
    }
}

// The dialog works on the wizard's own printer object, so accepted settings are the ones
// printableSize and cmdType_Click use afterwards.
void LabelBC::cmdPageSetup_Click()
{
    try {
        CommonDlg dialog(this);
        dialog.hOwner = this;
        dialog.setPrinter(m_printer.get());
        dialog.DialogTitle = QStringLiteral("Page Setup");
        dialog.ShowPrinter();
    } catch (const CommonDlgRules::DialogCancelled &) {
        // Cancelled: the printer stays as it was.
    } catch (const std::exception &e) {
        Dialogs::MsgBox(QString::fromUtf8(e.what()), Dialogs::OkOnly, QStringLiteral("Page Setup"));
    }
    // Reached after a cancel or an error as well, so the sample is worked out from the printer as
    // it now stands.
    UpdateLabel();
}

// Recalculates first, so that a text still being edited is part of what is printed.
void LabelBC::cmdType_Click()
{
    UpdateLabel();
    // Printing is looked up by request type in the registry. A program that registered nothing for
    // it gives an empty function, and the user gets a message instead.
    const auto sheet = CommandRegistry::instance().editor<LabelSheetRequest>();
    if (!sheet) {
        Dialogs::MsgBox(QStringLiteral("Printing labels is not available in this program."), Dialogs::Exclamation);
        return;
    }
    try {
        // The request carries pointers to the wizard's own design and printer, not copies; both
        // belong to the window, so the receiver must not delete them or keep them after the window
        // closes.
        LabelSheetRequest r;
        r.owner = this;
        r.design = &design;
        r.pageSetup = m_printer.get();
        sheet(r);
    } catch (const std::exception &e) {
        // A print run that ends in an exception may have left a wait cursor set; it is removed
        // before the message appears. With none set the call does nothing.
        QApplication::restoreOverrideCursor();
        Dialogs::MsgBox(QString::fromUtf8(e.what()));
    }
}

#include "moc_LabelBC.cpp"
