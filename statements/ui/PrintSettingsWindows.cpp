/*
 * Builds the three modal print-settings dialogs and moves the settings between their controls and
 * the file. The derived constructors place controls that the shared base makes on first request
 * and finds again by number. The first show loads the settings into m_state and from there into
 * the controls; font changes go into m_state, while captions, switches and tax values stay in
 * their widgets until OK merges both and stores them. Only the logo bypasses this and is written
 * when chosen. The kind in pbRegim must be set between construction and the first show, because
 * loading and storing work on that kind.
 */
#include "statements/ui/PrintSettingsWindows.h"

#include "core/ui/CommonDlg.h"
#include "core/CommandRegistry.h"
#include "platform/Dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <exception>
#include <stdexcept>

namespace {

// Falls back to 8 points for a zero or negative size, because Qt refuses such a point size with a
// warning and would leave the font at its default.
QFont qtFont(const PrintSettings::Font &f)
{
    QFont font(f.name);
    font.setPointSizeF(f.size > 0 ? f.size : 8);
    font.setBold(f.bold);
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    font.setStrikeOut(f.strikethru);
    return font;
}

// Red is in the lowest byte, then green, then blue, the reverse of the usual RRGGBB order:
// 0xFF8000 gives red 0, green 128 and blue 255. The top byte is ignored.
QColor textColour(qint32 ref)
{
    return QColor(ref & 0xFF, (ref >> 8) & 0xFF, (ref >> 16) & 0xFF);
}

void showFont(QWidget *w, const PrintSettings::Font &f)
{
    w->setFont(qtFont(f));
    QPalette p = w->palette();
    p.setColor(QPalette::Text, textColour(f.color));
    w->setPalette(p);
}

void errorBox(const QString &text)
{
    QApplication::restoreOverrideCursor();
    QApplication::beep();
    Dialogs::MsgBox(text, Dialogs::OkOnly, QStringLiteral("Error Message"));
}

const QSize kLogoSize(120, 64);

}

// The kind is not known yet, so only dialogs whose caption does not depend on it get one here; the
// document dialog waits for Form_Load(). Setting it this early lets showPrintSettings() put
// another title over it before the window is shown.
PrintSettingsWindow::PrintSettingsWindow(PrintSettingsForm::Dialog dialog, QWidget *parent)
    : QDialog(parent), m_dialog(dialog)
{
    setModal(true);
    dlgCommonDialog = new CommonDlg(this);
    if (dialog != PrintSettingsForm::Dialog::Document)
        setWindowTitle(PrintSettingsForm(dialog, QString()).windowCaption());
}

PrintSettingsForm PrintSettingsWindow::form() const
{
    return PrintSettingsForm(m_dialog, pbRegim);
}

// Returns the widget for a caption number, making it on first use. The comment box is the one
// multi-line editor and lives in txtComments rather than in txtFields, so code that may meet its
// number must come through here; box() would make a second, single-line widget of the same name.
QWidget *PrintSettingsWindow::boxWidget(int n)
{
    if (n == PrintSettingsForm(m_dialog, QString()).commentBox()) {
        if (!txtComments) {
            txtComments = new QPlainTextEdit(this);
            txtComments->setObjectName(QStringLiteral("txtFields(%1)").arg(n));
            txtComments->setTabChangesFocus(true);
            txtComments->setMinimumHeight(m_dialog == PrintSettingsForm::Dialog::Statement ? 90 : 60);
        }
        return txtComments;
    }
    return box(n);
}

QLineEdit *PrintSettingsWindow::box(int n)
{
    QLineEdit *&e = txtFields[n];
    if (!e) {
        e = new QLineEdit(this);
        e->setObjectName(QStringLiteral("txtFields(%1)").arg(n));
        e->setMinimumWidth(90);
    }
    return e;
}

QCheckBox *PrintSettingsWindow::sw(int n)
{
    QCheckBox *&c = chkFields[n];
    if (!c) {
        c = new QCheckBox(PrintSettingsForm(m_dialog, QString()).switchCaption(n), this);
        c->setObjectName(QStringLiteral("chkFields(%1)").arg(n));
    }
    return c;
}

// Numbers run from 1 to 6, while the button list counts from 0. The handler captures the group,
// not the number, since the two can differ: button 4 of the statement dialog edits group 5.
QPushButton *PrintSettingsWindow::fontButton(int number)
{
    QPushButton *&b = cmdFont[number];
    if (!b) {
        const PrintSettingsForm::FontButton spec = PrintSettingsForm(m_dialog, QString()).fontButtons().at(number - 1);
        b = new QPushButton(spec.caption, this);
        b->setObjectName(spec.name);
        b->setAutoDefault(false);
        const int group = spec.group;
        connect(b, &QPushButton::clicked, this, [this, group] { cmdFont_Click(group); });
    }
    return b;
}

// Stacks a caption box over its switch; a negative s means no switch. The stretch at the end keeps
// the box at the top, so columns with and without a switch line up.
QWidget *PrintSettingsWindow::boxWithSwitch(int n, int s)
{
    auto *w = new QWidget(this);
    auto *v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);
    v->addWidget(boxWidget(n));
    if (s >= 0) {
        // A switch the kind hides keeps its place, so the heads stay in line.
        QSizePolicy keep = sw(s)->sizePolicy();
        keep.setRetainSizeWhenHidden(true);
        sw(s)->setSizePolicy(keep);
        v->addWidget(sw(s));
    }
    v->addStretch();
    return w;
}

QWidget *PrintSettingsWindow::boxBesideSwitch(int n, int s)
{
    auto *w = new QWidget(this);
    auto *h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(boxWidget(n), 1);
    if (s >= 0)
        h->addWidget(sw(s));
    return w;
}

QWidget *PrintSettingsWindow::logoBlock()
{
    auto *w = new QWidget(this);
    auto *v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 0, 0);
    cmdLogo = new QPushButton(QStringLiteral("&Logo"), w);
    cmdLogo->setObjectName(QStringLiteral("cmdLogo"));
    cmdLogo->setAutoDefault(false);
    connect(cmdLogo, &QPushButton::clicked, this, &PrintSettingsWindow::cmdLogo_Click);
    Picture1 = new QLabel(w);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setFixedSize(kLogoSize);
    Picture1->setFrameShape(QFrame::Box);
    Picture1->setAlignment(Qt::AlignCenter);
    v->addWidget(cmdLogo);
    v->addWidget(Picture1, 0, Qt::AlignHCenter);
    v->addWidget(sw(7));
    return w;
}

// Ok is the default button and stays so while focus moves, since Cancel, the font buttons and the
// logo button have auto-default off. Enter in a line edit therefore stores the settings.
QWidget *PrintSettingsWindow::commandRow()
{
    auto *w = new QWidget(this);
    auto *h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->addStretch();
    cmdOk = new QPushButton(QStringLiteral("&Ok"), w);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdOk->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), w);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);
    connect(cmdOk, &QPushButton::clicked, this, &PrintSettingsWindow::cmdOk_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &PrintSettingsWindow::cmdCancel_Click);
    h->addWidget(cmdOk);
    h->addWidget(cmdCancel);
    return w;
}

QGroupBox *PrintSettingsWindow::frame(const QString &title)
{
    auto *g = new QGroupBox(title, this);
    return g;
}

// Runs last in each constructor, after the layouts have claimed their controls. It makes the
// switches and buttons that no layout asked for, because Form_Load() uses the switches without a
// null check. A widget made here lies in no layout, so a box left visible would cover the window's
// corner.
void PrintSettingsWindow::finishControls()
{
    const PrintSettingsForm f(m_dialog, QString());
    for (int n : f.switchBoxes())
        sw(n);
    for (int k = 1; k <= 6; ++k)
        fontButton(k);
    // Boxes the arrangement does not show (the sample of the line font, the
    // statement's box 9) exist for the settings they hold.
    for (int n : f.captionBoxes())
        if (!f.captionShown(n))
            boxWidget(n)->hide();
}

// A number without a widget gives an empty string, and collect() would store that as the caption,
// so each caption box has to exist before OK.
QString PrintSettingsWindow::boxText(int n) const
{
    if (txtComments && txtComments->objectName() == QStringLiteral("txtFields(%1)").arg(n))
        return txtComments->toPlainText();
    const QLineEdit *e = txtFields.value(n);
    return e ? e->text() : QString();
}

void PrintSettingsWindow::setBoxText(int n, const QString &text)
{
    if (txtComments && txtComments->objectName() == QStringLiteral("txtFields(%1)").arg(n)) {
        txtComments->setPlainText(text);
        return;
    }
    if (QLineEdit *e = txtFields.value(n)) {
        e->setText(text);
        // setText() leaves the cursor at the end, which would scroll a long caption so that its
        // start is out of sight.
        e->setCursorPosition(0);
    }
}

// Loads on the first show only. Later show events, as after hiding the window, must not load
// again, since that would replace unsaved edits with the stored values.
void PrintSettingsWindow::showEvent(QShowEvent *event)
{
    if (!m_loaded)
        Form_Load();
    QDialog::showEvent(event);
}

// Fills the controls for the current kind. Order matters: captions and the bold default come
// before the group fonts, which overwrite that default, and a load error is reported last, once
// the window holds whatever state load() returned.
void PrintSettingsWindow::Form_Load()
{
    m_loaded = true;
    const PrintSettingsForm f = form();
    if (m_dialog == PrintSettingsForm::Dialog::Document)
        setWindowTitle(f.windowCaption());
    QString error;
    m_state = f.load(&error);
    for (int n : f.captionBoxes()) {
        setBoxText(n, m_state.captions.value(n));
        QWidget *w = boxWidget(n);
        // Bold lasts only on boxes that no font group covers: applyGroup() sets a complete font on
        // the others.
        QFont bold = w->font();
        bold.setBold(true);
        w->setFont(bold);
        const QString printed = f.settings().dialogCaption(n);
        w->setToolTip(printed.trimmed().isEmpty() ? QString() : printed);
        // Hidden boxes keep their text for OK but never show.
        w->setVisible(f.captionShown(n));
    }
    for (int n : f.switchBoxes()) {
        const int v = m_state.switches.value(n);
        // A stored 2 becomes the third, partly checked state, and only then can the user click
        // through three states. Any value besides 1 and 2 shows as unchecked, which collect()
        // turns into 0.
        chkFields.value(n)->setTristate(v == 2);
        chkFields.value(n)->setCheckState(v == 2 ? Qt::PartiallyChecked : v == 1 ? Qt::Checked : Qt::Unchecked);
        chkFields.value(n)->setVisible(f.switchShown(n));
    }
    // Only frmProperties makes the tax controls. The second set is filled even when the kind hides
    // it, so that OK hands back what was loaded.
    if (m_dialog == PrintSettingsForm::Dialog::Document) {
        const bool second = f.secondTaxShown();
        TaxRate[1]->setText(m_state.taxRate1);
        TaxRate[2]->setText(m_state.taxRate2);
        CalcTax[1]->setChecked(m_state.calcTax1);
        CalcTax[2]->setChecked(m_state.calcTax2);
        TaxShipping[1]->setChecked(m_state.taxShipping1);
        TaxShipping[2]->setChecked(m_state.taxShipping2);
        for (QWidget *w : {static_cast<QWidget *>(TaxRate[2]), static_cast<QWidget *>(CalcTax[2]),
                           static_cast<QWidget *>(TaxShipping[2])})
            w->setVisible(second);
    }
    for (int k = 1; k <= 6; ++k)
        applyGroup(k);
    // Quiet, because a missing or unreadable logo at opening just leaves the preview empty; only a
    // fresh choice brings up a message.
    showLogo(f.logoPath(), true);
    if (!error.isEmpty())
        Dialogs::MsgBox(error);
}

// Restyles a group from m_state, so a new font has to be put there first. The tax rate boxes have
// no caption number and are handled apart; a group that claims them must belong to the document
// dialog, the one that makes these widgets.
void PrintSettingsWindow::applyGroup(int group)
{
    const PrintSettingsForm f(m_dialog, pbRegim);
    const PrintSettings::Font &font = m_state.fonts[size_t(group)];
    QList<int> boxes = f.groupMembers(group);
    boxes.prepend(f.sampleBox(group));
    for (int n : boxes)
        showFont(boxWidget(n), font);
    if (f.taxRatesInGroup(group))
        for (int i : {1, 2})
            showFont(TaxRate[i], font);
}

// A file that does not decode clears the preview in both modes, before the exception is thrown, so
// the previous logo does not stay on view beside the error message.
void PrintSettingsWindow::showLogo(const QString &path, bool quiet)
{
    QImageReader reader(path);
    const QImage image = reader.read();
    if (image.isNull()) {
        Picture1->clear();
        if (!quiet)
            throw std::runtime_error(QStringLiteral("Invalid picture: %1").arg(path).toStdString());
        return;
    }
    // Four pixels less each way leave room for the frame: the target is 116 by 60. Proportions are
    // kept and small pictures are enlarged, so one of 40 by 20 becomes 116 by 58.
    Picture1->setPixmap(QPixmap::fromImage(image.scaled(kLogoSize - QSize(4, 4), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void PrintSettingsWindow::cmdFont_Click(int group)
{
    try {
        const PrintSettingsForm f(m_dialog, pbRegim);
        PrintSettings::Font &font = m_state.fonts[size_t(group)];
        CommonDlg &d = *dlgCommonDialog;
        d.CancelError = true;
        d.FontBold = font.bold;
        d.FontItalic = font.italic;
        d.FontName = font.name;
        d.FontStrikethru = font.strikethru;
        d.FontUnderline = font.underline;
        // The dialog gets a rounded size, 8 for a stored 8.25. Accepting it takes over the size it
        // returns, while cancelling keeps the fraction.
        d.FontSize = PrintSettingsForm::offeredSize(font.size);
        d.FontColor = font.color;
        if (f.charsetInDialog(group))
            d.FontCharSet = font.charset;
        d.hOwner = this;
        d.ShowFont();
        // A cancelled font dialog leaves the group as it was.
        if (d.flags == 0)
            return;
        font.bold = d.FontBold;
        font.italic = d.FontItalic;
        font.name = d.FontName;
        font.size = d.FontSize;
        font.strikethru = d.FontStrikethru;
        font.underline = d.FontUnderline;
        font.color = d.FontColor;
        if (f.charsetInDialog(group))
            font.charset = d.FontCharSet;
        applyGroup(group);
    } catch (const std::exception &e) {
        errorBox(QString::fromUtf8(e.what()));
    }
}

// The path is written before the picture is decoded, so a file that turns out unreadable is still
// the stored logo and only the preview fails. If the path cannot be written, the preview keeps the
// old picture.
void PrintSettingsWindow::cmdLogo_Click()
{
    try {
        const PrintSettingsForm f(m_dialog, pbRegim);
        CommonDlg &d = *dlgCommonDialog;
        d.DialogTitle = QStringLiteral("Open");
        d.CancelError = false;
        d.Filter = PrintSettingsForm::logoFilter();
        d.FileName = f.proposedLogo();
        d.DefaultExt.clear();
        d.hOwner = this;
        // FileName is filled with the proposal beforehand, so it can be non-empty after a cancel
        // as well; flags, cleared here, tell the two apart.
        d.flags = 0;
        d.ShowOpen();
        if (d.FileName.isEmpty() || d.flags == 0)
            return;
        // The logo is common to every kind and written at once.
        if (!f.setLogo(d.FileName))
            throw std::runtime_error(QStringLiteral("The settings file %1 cannot be written.")
                                         .arg(PrintSettings::defaultFile()).toStdString());
        showLogo(d.FileName, false);
    } catch (const std::exception &e) {
        errorBox(QString::fromUtf8(e.what()));
    }
}

// Starts from m_state because the fonts live only there, then lays the widgets' values over it.
// Hidden boxes and switches are read too, which keeps settings the kind does not show from being
// lost on OK.
PrintSettingsForm::State PrintSettingsWindow::collect() const
{
    PrintSettingsForm::State s = m_state;
    const PrintSettingsForm f(m_dialog, pbRegim);
    for (int n : f.captionBoxes())
        s.captions.insert(n, boxText(n));
    for (int n : f.switchBoxes()) {
        const Qt::CheckState c = chkFields.value(n)->checkState();
        s.switches.insert(n, c == Qt::Checked ? 1 : c == Qt::PartiallyChecked ? 2 : 0);
    }
    if (m_dialog == PrintSettingsForm::Dialog::Document) {
        s.taxRate1 = TaxRate[1]->text();
        s.taxRate2 = TaxRate[2]->text();
        s.calcTax1 = CalcTax[1]->isChecked();
        s.calcTax2 = CalcTax[2]->isChecked();
        s.taxShipping1 = TaxShipping[1]->isChecked();
        s.taxShipping2 = TaxShipping[2]->isChecked();
    }
    return s;
}

// A refused store leaves the window open with the edits in place, so the user can correct them and
// press Ok again. Part of the settings may be written by then: with the tax rate "seven" the
// captions are already in the file and the switches are not. The next successful OK writes both.
void PrintSettingsWindow::cmdOk_Click()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString error;
    const bool stored = form().store(collect(), &error);
    QApplication::restoreOverrideCursor();
    if (!stored) {
        Dialogs::MsgBox(error);
        return;
    }
    accept();
}

void PrintSettingsWindow::cmdCancel_Click()
{
    reject();
}

// ---- the three arrangements ---------------------------------------------------------

frmProperties::frmProperties(QWidget *parent)
    : PrintSettingsWindow(PrintSettingsForm::Dialog::Document, parent)
{
    setObjectName(QStringLiteral("frmProperties"));
    for (int i : {1, 2}) {
        TaxRate[i] = new QLineEdit(this);
        TaxRate[i]->setObjectName(QStringLiteral("TaxRate(%1)").arg(i));
        TaxRate[i]->setMaximumWidth(70);
        TaxRate[i]->setAlignment(Qt::AlignRight);
        CalcTax[i] = new QCheckBox(QStringLiteral("Calc Tax%1").arg(i), this);
        CalcTax[i]->setObjectName(QStringLiteral("CalcTax(%1)").arg(i));
        TaxShipping[i] = new QCheckBox(QStringLiteral("Tax%1 Shipping").arg(i), this);
        TaxShipping[i]->setObjectName(QStringLiteral("TaxShipping(%1)").arg(i));
    }
    auto *main = new QVBoxLayout(this);

    // Header: title top left, the partner and ship-to blocks under it, the
    // logo in the middle and the column of salesperson, date, terms.
    QGroupBox *header = frame(QString());
    auto *h = new QGridLayout(header);
    h->addWidget(box(6), 0, 0, 1, 2);
    h->addWidget(fontButton(1), 1, 0, 1, 2, Qt::AlignLeft);
    h->addWidget(box(0), 2, 0);
    h->addWidget(box(5), 2, 1);
    h->addWidget(box(9), 3, 0, 1, 2);
    h->addWidget(logoBlock(), 0, 2, 4, 1, Qt::AlignTop);
    h->addWidget(box(1), 0, 3);
    h->addWidget(box(3), 1, 3);
    h->addWidget(box(2), 2, 3);
    h->addWidget(box(4), 3, 3);
    h->addWidget(fontButton(2), 4, 3, Qt::AlignRight);
    h->setColumnStretch(0, 2);
    h->setColumnStretch(1, 2);
    h->setColumnStretch(3, 2);
    main->addWidget(header);

    // The column heads of the item lines with their switches.
    auto *columns = new QGridLayout;
    // Switch number under each column head, -1 for none: box 31 gets switch 10 and box 33 gets
    // none. Box and switch numbers are separate series, so equal numbers imply no pairing.
    const int switchUnder[] = {0, 10, 1, -1, -1, 2, -1};
    for (int i = 0; i < 7; ++i)
        columns->addWidget(boxWithSwitch(30 + i, switchUnder[i]), 0, i);
    auto *dividers = new QHBoxLayout;
    dividers->addWidget(sw(5));
    dividers->addStretch();
    dividers->addWidget(fontButton(3));
    dividers->addWidget(fontButton(6));
    dividers->addStretch();
    dividers->addWidget(sw(6));
    main->addLayout(columns);
    main->addLayout(dividers);

    // Comments, with the receipt's and purchase order's extra boxes.
    QGroupBox *comments = frame(QString());
    auto *c = new QGridLayout(comments);
    c->addWidget(boxWidget(20), 0, 0, 3, 1);
    c->addWidget(fontButton(5), 0, 1);
    c->addWidget(box(25), 1, 1);
    c->addWidget(box(26), 2, 1);
    c->setColumnStretch(0, 3);
    c->setColumnStretch(1, 1);
    main->addWidget(comments);

    // Footer: discount and tax rates on the left, the totals on the right.
    QGroupBox *footer = frame(QString());
    auto *f = new QGridLayout(footer);
    f->addWidget(box(11), 0, 0);
    f->addWidget(box(15), 1, 0);
    f->addWidget(TaxRate[1], 1, 1);
    f->addWidget(box(24), 2, 0);
    f->addWidget(TaxRate[2], 2, 1);
    f->addWidget(boxBesideSwitch(19, 3), 3, 0, 1, 2);
    auto *taxes = new QGridLayout;
    taxes->addWidget(CalcTax[1], 0, 0);
    taxes->addWidget(TaxShipping[1], 0, 1);
    taxes->addWidget(CalcTax[2], 1, 0);
    taxes->addWidget(TaxShipping[2], 1, 1);
    f->addLayout(taxes, 4, 0, 1, 2);
    f->addWidget(fontButton(4), 5, 0, Qt::AlignLeft);
    f->addWidget(box(12), 0, 3);
    f->addWidget(box(13), 1, 3);
    f->addWidget(boxBesideSwitch(14, 14), 2, 3);
    f->addWidget(boxBesideSwitch(16, 13), 3, 3);
    f->addWidget(boxBesideSwitch(23, 8), 4, 3);
    f->addWidget(boxBesideSwitch(17, 9), 5, 3);
    f->addWidget(boxBesideSwitch(18, 4), 6, 3);
    f->setColumnStretch(0, 2);
    // Column 2 holds nothing and serves as a gap that grows with the window.
    f->setColumnStretch(2, 1);
    f->setColumnStretch(3, 3);
    main->addWidget(footer);
    main->addWidget(commandRow());
    box(37);
    finishControls();
}

frmPropPay::frmPropPay(QWidget *parent)
    : PrintSettingsWindow(PrintSettingsForm::Dialog::Payment, parent)
{
    setObjectName(QStringLiteral("frmPropPay"));
    auto *main = new QVBoxLayout(this);

    QGroupBox *header = frame(QString());
    auto *h = new QGridLayout(header);
    h->addWidget(box(6), 0, 0, 1, 2);
    h->addWidget(fontButton(1), 1, 0, 1, 2, Qt::AlignLeft);
    h->addWidget(box(0), 2, 0);
    h->addWidget(box(4), 2, 1);
    h->addWidget(box(9), 3, 0, 1, 2);
    h->addWidget(logoBlock(), 0, 2, 4, 1, Qt::AlignTop);
    h->addWidget(box(1), 0, 3);
    h->addWidget(box(3), 1, 3);
    h->addWidget(box(2), 2, 3);
    h->addWidget(fontButton(2), 3, 3, Qt::AlignRight);
    h->setColumnStretch(0, 2);
    h->setColumnStretch(1, 2);
    h->setColumnStretch(3, 2);
    main->addWidget(header);

    auto *columns = new QGridLayout;
    // Switch numbers are placed differently from the document dialog: switch 4 sits under box 32
    // here and beside box 18 there. A table copied from one dialog to another would put switches
    // under the wrong heads.
    const int switchUnder[] = {0, -1, 4, 1, -1, 2};
    for (int i = 0; i < 6; ++i)
        columns->addWidget(boxWithSwitch(30 + i, switchUnder[i]), 0, i);
    auto *dividers = new QHBoxLayout;
    dividers->addWidget(sw(5));
    dividers->addStretch();
    dividers->addWidget(fontButton(3));
    dividers->addWidget(fontButton(6));
    dividers->addStretch();
    dividers->addWidget(sw(6));
    main->addLayout(columns);
    main->addLayout(dividers);

    QGroupBox *footer = frame(QString());
    auto *f = new QGridLayout(footer);
    f->addWidget(box(17), 0, 1);
    f->addWidget(boxBesideSwitch(19, 3), 1, 1);
    f->addWidget(box(18), 2, 1);
    f->addWidget(fontButton(4), 2, 0, Qt::AlignLeft | Qt::AlignBottom);
    f->setColumnStretch(0, 1);
    f->setColumnStretch(1, 1);
    main->addWidget(footer);

    QGroupBox *comments = frame(QString());
    auto *c = new QGridLayout(comments);
    c->addWidget(boxWidget(20), 0, 0, 2, 1);
    c->addWidget(fontButton(5), 0, 1, Qt::AlignTop);
    c->setColumnStretch(0, 1);
    main->addWidget(comments);
    main->addWidget(commandRow());
    box(37);
    finishControls();
}

frmPropStatement::frmPropStatement(QWidget *parent)
    : PrintSettingsWindow(PrintSettingsForm::Dialog::Statement, parent)
{
    setObjectName(QStringLiteral("frmPropStatement"));
    auto *main = new QVBoxLayout(this);

    // Header: logo left, title top right, the period and balances, the
    // partner line.
    QGroupBox *header = frame(QString());
    auto *h = new QGridLayout(header);
    h->addWidget(logoBlock(), 0, 0, 4, 1, Qt::AlignTop);
    h->addWidget(box(6), 0, 2, 1, 2);
    h->addWidget(fontButton(1), 1, 2, 1, 2, Qt::AlignRight);
    h->addWidget(box(0), 2, 2);
    h->addWidget(box(1), 2, 3);
    h->addWidget(box(2), 3, 2);
    h->addWidget(box(3), 3, 3);
    h->addWidget(box(4), 4, 0, 1, 2);
    h->addWidget(fontButton(2), 4, 3, Qt::AlignRight);
    h->setColumnStretch(1, 1);
    h->setColumnStretch(2, 2);
    h->setColumnStretch(3, 2);
    main->addWidget(header);

    auto *documents = new QGridLayout;
    const int switchUnder[] = {-1, 0, 4, -1, 1, 2};
    for (int i = 0; i < 6; ++i)
        documents->addWidget(boxWithSwitch(30 + i, switchUnder[i]), 0, i);
    auto *dividers = new QHBoxLayout;
    dividers->addWidget(sw(5));
    dividers->addStretch();
    dividers->addWidget(fontButton(3));
    dividers->addWidget(fontButton(6));
    dividers->addStretch();
    dividers->addWidget(sw(6));
    main->addLayout(documents);
    main->addLayout(dividers);

    QGroupBox *payments = frame(QString());
    auto *p = new QGridLayout(payments);
    // Switches for a second row of columns, boxes 20 to 25. Number 20 is an ordinary caption here,
    // not the comments as in the other two dialogs; those are box 17.
    const int paymentSwitch[] = {-1, 3, 8, -1, 9, 10};
    for (int i = 0; i < 6; ++i)
        p->addWidget(boxWithSwitch(20 + i, paymentSwitch[i]), 0, i);
    // Button 4 belongs to this block although it edits group 5, and button 5 goes to the comments.
    // The order of the form's button list decides which caption and group a number gets.
    p->addWidget(fontButton(4), 1, 0, 1, 2, Qt::AlignLeft);
    main->addWidget(payments);

    auto *comments = new QHBoxLayout;
    comments->addWidget(boxWidget(17), 1);
    comments->addWidget(fontButton(5), 0, Qt::AlignTop);
    main->addLayout(comments, 1);
    main->addWidget(commandRow());
    box(9);
    box(37);
    finishControls();
}

// ---- opening them ------------------------------------------------------------------

void showPrintSettings(const QString &kind, QWidget *owner, bool keepCaption)
{
    // The dialog lives only for this call: exec() returns after it is closed and the pointer then
    // deletes it. A further dialog type needs its own case, since w is used without a check right
    // after the switch.
    std::unique_ptr<PrintSettingsWindow> w;
    switch (PrintSettingsForm::dialogOf(kind)) {
    case PrintSettingsForm::Dialog::Payment: w = std::make_unique<frmPropPay>(owner); break;
    case PrintSettingsForm::Dialog::Statement: w = std::make_unique<frmPropStatement>(owner); break;
    case PrintSettingsForm::Dialog::Document: w = std::make_unique<frmProperties>(owner); break;
    }
    w->pbRegim = kind;
    // Matters for the payment dialog; a document window sets its title again when it loads, and
    // the statement commands keep theirs.
    if (!keepCaption)
        w->setWindowTitle(kind + QStringLiteral(" Options"));
    w->exec();
}

void registerStatementsCommands(CommandRegistry &registry, AppContext &context)
{
    CommandRegistry &r = registry;
    const QStringList documents = {QStringLiteral("Invoice"),  QStringLiteral("Order"),     QStringLiteral("Estimate"),
                                   QStringLiteral("SaleReceipt"), QStringLiteral("WorkOrder"), QStringLiteral("Transfer"),
                                   QStringLiteral("POrder"),   QStringLiteral("Receiver"),  QStringLiteral("Adjustment"),
                                   QStringLiteral("CustomerRMA"), QStringLiteral("VendorRMA")};
    // The prefix only forms the name: dialogOf() picks the window from the kind, so a kind belongs
    // in the list of the dialog it maps to. Each lambda holds its own copy of the kind, and the
    // owner is looked up when the command runs, not at registration.
    for (const QString &kind : documents)
        r.registerCommand(QStringLiteral("frmProperties:") + kind,
                          [kind] { showPrintSettings(kind, QApplication::activeWindow()); });
    for (const QString &kind : {QStringLiteral("Payment"), QStringLiteral("PaymentVen")})
        r.registerCommand(QStringLiteral("frmPropPay:") + kind,
                          [kind] { showPrintSettings(kind, QApplication::activeWindow()); });
    for (const QString &kind : {QStringLiteral("Customer"), QStringLiteral("Vendor")})
        r.registerCommand(QStringLiteral("frmPropStatement:") + kind,
                          [kind] { showPrintSettings(kind, QApplication::activeWindow(), true); });
}

#include "moc_PrintSettingsWindows.cpp"
