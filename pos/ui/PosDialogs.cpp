/*
 * Implements three modal dialogs of the point of sale: item entry, a number pad and the tender
 * dialog. The entry dialog looks codes up and adds lines through the frmPOS window it belongs to,
 * while the pad and the tender dialog only leave their results in pb fields for the caller to read
 * after exec. Form_Load has to run before the entry dialog is shown, because it picks between
 * editing a quantity, typing a code with a quantity, and scanning. Positions of the entry and
 * tender dialogs are kept in the user settings, in twips.
 */
#include "pos/ui/PosDialogs.h"

#include "core/Module1.h"
#include "core/Money.h"
#include "core/Twips.h"
#include "core/modFunctions.h"
#include "core/ui/FontSettings.h"
#include "core/ui/NoticesAfterTyping.h"
#include "platform/Sound.h"
#include "platform/UserStore.h"
#include "pos/PosReceipt.h"
#include "pos/ui/frmPOS.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Text that is not a number, an empty box included, counts as 0, so callers need no error path.
double numberOf(const QString &text)
{
    return modFunctions::IsNumeric(text) ? modFunctions::NumericValue(text) : 0;
}

// Fifteen significant digits hide binary residue: 0.1 + 0.2 shows as 0.3, and a whole quantity
// such as 2 shows without decimals.
QString quantityText(double value)
{
    return QString::number(value, 'g', 15);
}

// The setting holds twips, so the fallback is turned into twips to serve as the default text and
// both cases are converted back the same way. A stored text that is not an integer gives the
// fallback in pixels.
int storedPixels(const QString &key, int fallbackPixels)
{
    bool ok = false;
    const int v = UserStore::GetSetting(UserStore::SettingsSection, key, QString::number(Twips::fromPixels(fallbackPixels)))
                      .toInt(&ok);
    return ok ? Twips::toPixels(v) : fallbackPixels;
}

// The key names must match those read through storedPixels: "EnterForm" here becomes
// "EnterFormTop" and "EnterFormLeft" there.
void storePosition(const QString &name, const QWidget *w)
{
    UserStore::SaveSetting(UserStore::SettingsSection, name + QStringLiteral("Top"), QString::number(Twips::fromPixels(w->y())));
    UserStore::SaveSetting(UserStore::SettingsSection, name + QStringLiteral("Left"), QString::number(Twips::fromPixels(w->x())));
}

// Climbs from window to parent window until one has no parent, so a dialog opened from another
// dialog is still placed relative to the outermost window. Without a parent the result is the
// screen origin.
QPoint mainWindowTopLeft(const QWidget *w)
{
    const QWidget *top = w->parentWidget() ? w->parentWidget()->window() : nullptr;
    while (top && top->parentWidget())
        top = top->parentWidget()->window();
    return top ? top->pos() : QPoint(0, 0);
}

}

// ---- the entry dialog ----------------------------------------------------------------

frmEnterItem::frmEnterItem(frmPOS *pos) : QDialog(pos), m_pos(pos), m_notices(new NoticesAfterTyping(this))
{
    setObjectName(QStringLiteral("frmEnterItem"));
    setWindowTitle(QStringLiteral("Enter by Cod"));
    lblCod = new QLabel(QStringLiteral("Bar Code"), this);
    txtCod = new QLineEdit(this);
    txtCod->setObjectName(QStringLiteral("txtCod"));
    lblCod->setBuddy(txtCod);
    lblQty = new QLabel(QStringLiteral("Quantity"), this);
    txtQty = new QLineEdit(QStringLiteral("1"), this);
    txtQty->setObjectName(QStringLiteral("txtQty"));
    txtQty->setAlignment(Qt::AlignRight);
    lblQty->setBuddy(txtQty);
    Text2 = new QLineEdit(this);
    Text2->setObjectName(QStringLiteral("Text2"));
    // Form_Load shows this box only in scan mode, where it takes the place of txtCod.
    Text2->hide();
    lblFullName = new QLabel(this);
    lblFullName->setObjectName(QStringLiteral("lblFullName"));
    lblDescription = new QLabel(this);
    lblDescription->setObjectName(QStringLiteral("lblDescription"));
    lblDescription->setWordWrap(true);
    QFont bold = lblFullName->font();
    bold.setBold(true);
    lblFullName->setFont(bold);
    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdPlus = new QPushButton(QStringLiteral("+"), this);
    cmdPlus->setObjectName(QStringLiteral("cmdPlus"));
    cmdMinusQty = new QPushButton(QStringLiteral("-"), this);
    cmdMinusQty->setObjectName(QStringLiteral("cmdMinus"));
    cmdDigits = new QPushButton(QStringLiteral("123"), this);
    cmdDigits->setObjectName(QStringLiteral("cmdDigits"));
    cmdDigits->setToolTip(QStringLiteral("Number pad"));
    cmdReceipt = new QPushButton(QStringLiteral("Print &Receipt F4"), this);
    cmdReceipt->setObjectName(QStringLiteral("cmdReceipt"));
    // Without this, a focused button would become the default one and Enter would press it instead
    // of OK.
    for (QPushButton *b : {cmdPlus, cmdMinusQty, cmdDigits, cmdReceipt, cmdCancel})
        b->setAutoDefault(false);
    for (QPushButton *b : {cmdPlus, cmdMinusQty})
        b->setFixedWidth(32);
    cmdOK->setDefault(true);

    auto *grid = new QGridLayout;
    grid->addWidget(lblCod, 0, 0);
    grid->addWidget(txtCod, 0, 1, 1, 4);
    grid->addWidget(Text2, 1, 0, 1, 5);
    grid->addWidget(lblQty, 2, 0);
    grid->addWidget(txtQty, 2, 1);
    grid->addWidget(cmdPlus, 2, 2);
    grid->addWidget(cmdMinusQty, 2, 3);
    grid->addWidget(cmdDigits, 2, 4);
    grid->addWidget(lblFullName, 3, 0, 1, 5);
    grid->addWidget(lblDescription, 4, 0, 1, 5);
    // The dialog is narrow: a notice takes two lines in it.
    m_notices->strip()->setWordWrap(true);
    grid->addWidget(m_notices->strip(), 5, 0, 1, 5);
    grid->setColumnStretch(1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdReceipt);
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto *outer = new QVBoxLayout(this);
    outer->addLayout(grid);
    outer->addLayout(buttons);
    setMinimumWidth(360);

    for (QObject *o : {static_cast<QObject *>(txtCod), static_cast<QObject *>(txtQty), static_cast<QObject *>(Text2)})
        o->installEventFilter(this);
    // textEdited reports typing only, not setText. Code that fills these boxes therefore has to
    // set the state of OK itself, as the number pad handler below does.
    connect(txtCod, &QLineEdit::textEdited, this, [this] { cmdOK->setEnabled(true); });
    connect(txtQty, &QLineEdit::textEdited, this, [this] { cmdOK->setEnabled(true); });
    connect(cmdOK, &QPushButton::clicked, this, &frmEnterItem::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmEnterItem::cmdCancel_Click);
    connect(cmdPlus, &QPushButton::clicked, this, &frmEnterItem::cmdPlus_Click);
    connect(cmdMinusQty, &QPushButton::clicked, this, &frmEnterItem::cmdMinus_Click);
    connect(cmdReceipt, &QPushButton::clicked, this, &frmEnterItem::askReceipt);
    connect(cmdDigits, &QPushButton::clicked, this, [this] {
        frmDigits pad(this);
        pad.exec();
        // A cancelled pad leaves the quantity as it was; a confirmed one replaces it rather than
        // adding to it.
        if (!pad.pbOK)
            return;
        txtQty->setText(quantityText(pad.pbValue));
        cmdOK->setEnabled(true);
        txtQty->setFocus();
    });
}

// The caller must set pbEdit, and for an edit also pbQty, pbItem and pbDescr, before this runs. An
// edit hides the code box and returns early, so it neither restores a stored position nor looks at
// ShowQuantity.
void frmEnterItem::Form_Load()
{
    // Taken once from the window; it is both the quantity proposed for a found item and the step
    // of the + and - buttons.
    mDefaultQty = m_pos->mQty;
    Module1::ApplyFormFont(this);
    if (pbEdit) {
        lblCod->hide();
        txtCod->hide();
        cmdReceipt->hide();
        txtQty->setText(quantityText(pbQty));
        txtQty->selectAll();
        lblFullName->setText(pbItem);
        lblDescription->setText(pbDescr);
        setWindowTitle(QStringLiteral("Edit Receipt"));
        adjustSize();
        return;
    }
    // Items are added here: the line of their notices keeps its room while
    // none shows, so that the buttons below stay where they are when one does.
    QSizePolicy noticeRoom = m_notices->strip()->sizePolicy();
    noticeRoom.setRetainSizeWhenHidden(true);
    m_notices->strip()->setSizePolicy(noticeRoom);
    const QPoint main = mainWindowTopLeft(this);
    move(storedPixels(QStringLiteral("EnterFormLeft"), main.x() + Twips::toPixels(500)),
         storedPixels(QStringLiteral("EnterFormTop"), main.y() + Twips::toPixels(100)));
    // Scan mode: each scanned code adds one piece at once, so the quantity controls and OK are
    // hidden and Text2 receives the code.
    if (m_pos->doc.settings.ShowQuantity != 1) {
        m_scanning = true;
        lblQty->hide();
        txtQty->hide();
        txtQty->setText(QStringLiteral("1"));
        txtQty->setReadOnly(true);
        cmdPlus->hide();
        cmdMinusQty->hide();
        cmdDigits->hide();
        cmdOK->hide();
        cmdOK->setDefault(false);
        txtCod->hide();
        lblCod->setText(QStringLiteral("Scan"));
        lblCod->setBuddy(Text2);
        Text2->show();
    } else {
        mAskQty = true;
        // There is nothing to add yet; a successful lookup in codeLeft enables OK, and so does
        // typing in either box.
        cmdOK->setEnabled(false);
    }
    adjustSize();
}

void frmEnterItem::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Items are added from here: the notices of their stock checks show in
    // this dialog. (A quantity edited here is checked once the dialog has
    // closed, by the window.)
    if (!pbEdit)
        m_pos->setEntryNotices(m_notices);
    // Form_Load leaves a different first box visible in each mode: txtCod when typing codes,
    // txtQty when editing, Text2 when scanning. This test therefore follows the mode without
    // asking for it.
    if (txtCod->isVisible())
        txtCod->setFocus();
    else if (txtQty->isVisible())
        txtQty->setFocus();
    else if (Text2->isVisible())
        Text2->setFocus();
    // Until this is set codeLeft does nothing, so no lookup can happen before the dialog has been
    // shown.
    mActivated = true;
}

// accept and reject both end here, so this is the one place that undoes what showEvent set up. The
// notices object is created with this dialog as its parent, so the window must let go of it when
// the dialog ends.
void frmEnterItem::done(int result)
{
    // A notice still waiting concerns a line on the receipt: the window
    // shows it in its strip, and in one box before the receipt command that
    // may follow (F4).
    if (!pbEdit)
        m_pos->setEntryNotices(nullptr);
    // An edit keeps no position, matching Form_Load, and a minimized window has no useful one to
    // store.
    if (!pbEdit && !isMinimized())
        storePosition(QStringLiteral("EnterForm"), this);
    QDialog::done(result);
}

// Watches the code, quantity and scan boxes. Returning true consumes the key, so Enter handled
// here does not also reach the dialog and press its default button.
bool frmEnterItem::eventFilter(QObject *watched, QEvent *event)
{
    // Only the two entry boxes are recorded. Clicking OK moves the focus to the button but leaves
    // mLastFocus alone, which lets cmdOK_Click tell where the user was before.
    if (event->type() == QEvent::FocusIn) {
        if (watched == txtCod)
            mLastFocus = QStringLiteral("txtCod");
        else if (watched == txtQty)
            mLastFocus = QStringLiteral("txtQty");
    } else if (event->type() == QEvent::KeyPress) {
        const auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_F4 && !pbEdit) {
            askReceipt();
            return true;
        }
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        if (watched == Text2 && enter) {
            scanEntered();
            return true;
        }
        if (watched == txtCod && enter) {
            // When the code is unknown, codeLeft has already emptied the box and put the focus
            // back there, so only a found product moves on to the quantity.
            codeLeft();
            if (mProductKey > 0)
                txtQty->setFocus();
            return true;
        }
        if (watched == txtQty && enter) {
            if (cmdOK->isEnabled())
                cmdOK_Click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// A label draws its text in the WindowText role, so changing that colour in its own palette
// affects nothing else in the dialog.
void frmEnterItem::setNameColor(const QColor &color)
{
    QPalette p = lblFullName->palette();
    p.setColor(QPalette::WindowText, color);
    lblFullName->setPalette(p);
}

// Looks up the typed code through the window and shows the outcome. A found item gets the default
// quantity, selected so that typing replaces it, and OK is enabled. An unknown code empties both
// boxes, shows "Not found!" in red with a sound, and returns the focus to the code box.
void frmEnterItem::codeLeft()
{
    if (!mActivated)
        return;
    // Takes back the red that an earlier failed lookup may have left.
    setNameColor(Qt::black);
    const QString code = txtCod->text();
    if (code.trimmed().isEmpty()) {
        txtQty->clear();
        lblFullName->clear();
        lblDescription->clear();
        cmdOK->setEnabled(false);
        return;
    }
    int key = 0;
    QString description;
    const QString name = m_pos->GetItem(code, key, description);
    lblFullName->setText(name);
    lblDescription->setText(description);
    mProductKey = key;
    // A key of 0 or less means that no product was found; the name and description set just above
    // are then partly overwritten.
    if (key <= 0) {
        txtQty->clear();
        txtCod->clear();
        setNameColor(Qt::red);
        lblFullName->setText(QStringLiteral("Not found!"));
        Sound::Play(Pos::PosReceipt::notFoundSound());
        cmdOK->setEnabled(false);
        txtCod->setFocus();
        return;
    }
    txtQty->setText(quantityText(mDefaultQty));
    txtQty->selectAll();
    cmdOK->setEnabled(true);
}

// Prepares for the next item after one was added. Focusing txtCod also makes it the last focused
// box again, so the next OK starts with a lookup.
void frmEnterItem::clearEntry()
{
    txtQty->setText(QStringLiteral("1"));
    txtCod->clear();
    lblFullName->clear();
    lblDescription->clear();
    mProductKey = 0;
    cmdOK->setEnabled(false);
    txtCod->setFocus();
}

// Works in two steps when adding. Coming from the code box, or with no product found yet, OK only
// looks the code up and moves to the quantity; a second OK from there adds the line. For an edit
// it only hands the quantity back through pbQty and pbModif, and the caller has to apply it.
void frmEnterItem::cmdOK_Click()
{
    if (pbEdit) {
        pbQty = numberOf(txtQty->text());
        pbModif = true;
        accept();
        return;
    }
    // The code box forces a fresh lookup even when a product is already known, since the text may
    // have been changed after the last one.
    if (mLastFocus == QLatin1String("txtCod") || mProductKey <= 0) {
        codeLeft();
        if (mProductKey > 0)
            txtQty->setFocus();
        return;
    }
    double quantity = numberOf(txtQty->text());
    int key = 0;
    // Neither the code nor mProductKey is handed over, so the lookup through GetItem has to come
    // before this call.
    m_pos->AddItem(quantity, key);
    clearEntry();
}

// While adding, the first Cancel only discards a typed code and keeps the dialog open; with the
// code box empty it closes. An edit closes at once with pbModif false.
void frmEnterItem::cmdCancel_Click()
{
    if (!pbEdit && !txtCod->text().trimmed().isEmpty()) {
        txtCod->clear();
        txtQty->clear();
        lblFullName->clear();
        lblDescription->clear();
        mProductKey = 0;
        cmdOK->setEnabled(false);
        txtCod->setFocus();
        return;
    }
    pbModif = false;
    QDialog::reject();
}

// Steps by the default quantity: with a default of 2, a box showing 3 goes to 5, and an empty or
// unreadable box goes to 2.
void frmEnterItem::cmdPlus_Click()
{
    txtQty->setText(quantityText(numberOf(txtQty->text()) + mDefaultQty));
    cmdOK->setEnabled(true);
}

// May go below zero, which is allowed but announced with a beep: with a default of 1 the box goes
// 1, 0, -1 and the beep comes at -1.
void frmEnterItem::cmdMinus_Click()
{
    const double q = numberOf(txtQty->text()) - mDefaultQty;
    txtQty->setText(quantityText(q));
    if (q < 0)
        Sound::Beep();
    cmdOK->setEnabled(true);
}

// Handles Enter in the scan box: looks the code up and, if found, adds one piece without further
// confirmation. The dialog stays open for the next scan. An empty scan only clears the labels.
void frmEnterItem::scanEntered()
{
    const QString code = Text2->text();
    if (code.trimmed().isEmpty()) {
        lblFullName->clear();
        lblDescription->clear();
        return;
    }
    setNameColor(Qt::black);
    int key = 0;
    QString description;
    const QString name = m_pos->GetItem(code, key, description);
    lblFullName->setText(name);
    lblDescription->setText(description);
    // The next scan replaces the code; left alone, the box empties after 0.3 s.
    Text2->selectAll();
    // The box is emptied only if it still holds this code, so a different code that arrives within
    // the 0.3 s is not wiped. The dialog as context object cancels the call if it is destroyed
    // first.
    QTimer::singleShot(300, this, [box = QPointer<QLineEdit>(Text2), code] {
        if (box && box->text() == code)
            box->clear();
    });
    if (key <= 0) {
        setNameColor(Qt::red);
        lblFullName->setText(QStringLiteral("Not found!"));
        Sound::Play(Pos::PosReceipt::notFoundSound());
    } else {
        double quantity = 1;
        int current = 0;
        m_pos->AddItem(quantity, current);
    }
    // The item has already been added or refused, so no product may stay pending for cmdOK_Click.
    mProductKey = 0;
}

// Only leaves a request: receiptAsked is set before accept so that the caller finds it when exec
// returns. Nothing is printed from inside this dialog.
void frmEnterItem::askReceipt()
{
    receiptAsked = true;
    accept();
}

// ---- the number pad --------------------------------------------------------------------

frmDigits::frmDigits(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDigits"));
    setWindowTitle(QStringLiteral("Digits"));
    lblDigits = new QLabel(this);
    lblDigits->setObjectName(QStringLiteral("lblDigits"));
    lblDigits->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblDigits->setFrameShape(QFrame::StyledPanel);
    lblDigits->setMinimumHeight(32);
    auto *grid = new QGridLayout(this);
    grid->addWidget(lblDigits, 0, 0, 1, 3);
    // Buttons 0 to 9 carry their own digit and index 10 is the decimal point; digit() relies on
    // the same numbering.
    for (int i = 0; i <= 10; ++i) {
        cmdDigit[i] = new QPushButton(i == 10 ? QStringLiteral(".") : QString::number(i), this);
        cmdDigit[i]->setObjectName(QStringLiteral("cmdDigit%1").arg(i));
        cmdDigit[i]->setMinimumSize(48, 40);
        // A clicked digit keeps the focus, and without this Enter would repeat that digit instead
        // of pressing OK.
        cmdDigit[i]->setAutoDefault(false);
        connect(cmdDigit[i], &QPushButton::clicked, this, [this, i] { digit(i); });
    }
    // Lays the keys out with 7 8 9 on top: 7 gives row 1 + 2 / 3 = 1 and column 0, while 3 gives
    // row 1 + 6 / 3 = 3 and column 2.
    for (int i = 1; i <= 9; ++i)
        grid->addWidget(cmdDigit[i], 1 + (9 - i) / 3, (i - 1) % 3);
    grid->addWidget(cmdDigit[0], 4, 0, 1, 2);
    grid->addWidget(cmdDigit[10], 4, 2);
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdOK->setDefault(true);
    grid->addWidget(cmdOK, 5, 0, 1, 2);
    grid->addWidget(cmdCancel, 5, 2);
    connect(cmdOK, &QPushButton::clicked, this, &frmDigits::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, [this] {
        pbOK = false;
        reject();
    });
}

// Appends text without checking it, so a second point is accepted here and only shows up as
// unreadable when OK converts the whole string.
void frmDigits::digit(int index)
{
    mDigits += index == 10 ? QStringLiteral(".") : QString::number(index);
    lblDigits->setText(mDigits);
}

void frmDigits::cmdOK_Click()
{
    bool ok = false;
    const double v = mDigits.toDouble(&ok);
    pbValue = ok ? v : 0;
    pbOK = true;
    accept();
}

// ---- the tender dialog -----------------------------------------------------------------

frmTotalPOS::frmTotalPOS(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmTotalPOS"));
    setWindowTitle(QStringLiteral("Total"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(14.4);
    f.setBold(true);
    setFont(f);
    auto box = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        e->setFixedSize(Twips::toPixels(2115), Twips::toPixels(585));
        return e;
    };
    txtTotal = box("txtTotal");
    txtTotal->setReadOnly(true);
    // Disabled as well as read-only, so the total cannot take the focus.
    txtTotal->setEnabled(false);
    txtPayment = box("txtPayment");
    txtChange = box("txtChange");
    txtChange->setReadOnly(true);
    txtChange->setText(QStringLiteral("0.00"));
    QPalette red = txtChange->palette();
    red.setColor(QPalette::Text, Qt::red);
    txtChange->setPalette(red);
    auto *lTotal = new QLabel(QStringLiteral("Total"), this);
    auto *lPayment = new QLabel(QStringLiteral("&Payment"), this);
    lPayment->setBuddy(txtPayment);
    auto *lChange = new QLabel(QStringLiteral("Change"), this);
    cmdPrint = new QPushButton(QStringLiteral("&Save and  Print "), this);
    cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
    // Stays disabled until paymentChanged finds that the payment covers the total.
    cmdPrint->setEnabled(false);
    cmdPrint->setDefault(true);
    cmdClose = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setAutoDefault(false);
    for (QPushButton *b : {cmdPrint, cmdClose})
        b->setMinimumHeight(Twips::toPixels(765));
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(12, 12, 12, 12);
    grid->addWidget(lTotal, 0, 0);
    grid->addWidget(txtTotal, 0, 1);
    grid->addWidget(lPayment, 1, 0);
    grid->addWidget(txtPayment, 1, 1);
    grid->addWidget(lChange, 2, 0);
    grid->addWidget(txtChange, 2, 1);
    grid->addWidget(cmdPrint, 3, 0, 1, 2);
    grid->addWidget(cmdClose, 4, 0, 1, 2);
    const QSize designed(Twips::toPixels(4080), Twips::toPixels(4440));
    // The designed size is a minimum: when the font needs more room than 4080 by 4440 twips, the
    // size hint wins and no text is cut off.
    setFixedSize(designed.expandedTo(sizeHint()));
    const QPoint main = mainWindowTopLeft(this);
    move(storedPixels(QStringLiteral("TotalPOSLeft"), main.x() + Twips::toPixels(2000)),
         storedPixels(QStringLiteral("TotalPOSTop"), main.y() + Twips::toPixels(1000)));
    // textChanged also fires when code sets the payment. A change of txtTotal triggers nothing, so
    // the total must be filled in before the payment.
    connect(txtPayment, &QLineEdit::textChanged, this, &frmTotalPOS::paymentChanged);
    connect(cmdPrint, &QPushButton::clicked, this, &frmTotalPOS::cmdPrint_Click);
    connect(cmdClose, &QPushButton::clicked, this, [this] {
        pbOK = false;
        reject();
    });
    txtPayment->setFocus();
}

// Recomputes the change on each alteration of the payment and allows saving only when it is not
// negative. With two decimals, a total of 17.35 and a payment of 20 give 2.65; an empty payment
// counts as 0 and gives -17.35, which disables the button.
void frmTotalPOS::paymentChanged()
{
    // Both figures at the amount decimals, so that a payment of exactly the
    // total gives 0.00 and one cent less is refused.
    const double total = Money::roundHalfEven(numberOf(txtTotal->text()), Module1::AmountDecimals);
    const double payment = Money::roundHalfEven(numberOf(txtPayment->text()), Module1::AmountDecimals);
    // Rounded once more because subtracting two rounded doubles can leave a tiny residue, and a
    // residue just below zero would refuse an exact payment.
    const double change = Money::roundHalfEven(payment - total, Module1::AmountDecimals);
    txtChange->setText(Money::amountText(change));
    cmdPrint->setEnabled(change >= 0);
}

// Hands over the payment and the change as shown in the box. The results are set before accept,
// because done runs inside that call.
void frmTotalPOS::cmdPrint_Click()
{
    if (!cmdPrint->isEnabled())
        return;
    pbPayment = Money::roundHalfEven(numberOf(txtPayment->text()), Module1::AmountDecimals);
    pbChange = Money::roundHalfEven(numberOf(txtChange->text()), Module1::AmountDecimals);
    pbOK = true;
    accept();
}

void frmTotalPOS::done(int result)
{
    // Escape and the title bar's close button also end here, without passing through the Cancel
    // handler, so pbOK is true only after an accepted payment.
    if (result != QDialog::Accepted)
        pbOK = false;
    if (!isMinimized())
        storePosition(QStringLiteral("TotalPOS"), this);
    QDialog::done(result);
}

#include "moc_PosDialogs.cpp"
