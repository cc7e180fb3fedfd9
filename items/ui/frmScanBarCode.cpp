/*
 * Turns key presses in one entry box into scans and passes the items found to a document editor.
 * Enter runs scanEntered, which hands the text to scan; scan is given openNewItem and addItem as
 * its way to the editors, and addItem looks up the receiving editor afresh each time. A scan that
 * was queried starts a rest, during which eventFilter stores keys in m_pending. endRest empties
 * the box and sends the stored keys through the same filter, stopping again if one of them starts
 * another rest.
 */
#include "items/ui/frmScanBarCode.h"

#include "core/AppContext.h"
#include "core/DocumentKind.h"
#include "core/EditorRequests.h"
#include "core/Twips.h"
#include "items/ItemReceiver.h"
#include "core/CommandRegistry.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFont>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

frmScanBarCode::frmScanBarCode(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , pbRegim(scan.pbRegim)
{
    setObjectName(QStringLiteral("frmScanBarCode"));
    setWindowTitle(QStringLiteral("Scan bar code"));
    setFont(QFont(QStringLiteral("Arial"), 9));

    Text2 = new QPlainTextEdit(this);
    Text2->setObjectName(QStringLiteral("Text2"));
    Text2->setAccessibleName(QStringLiteral("Text2"));
    // A text edit would otherwise insert a tab character; focus moves on to CancelButton instead,
    // whose filter sends it back here.
    Text2->setTabChangesFocus(true);
    Text2->setStyleSheet(QStringLiteral("QPlainTextEdit { background-color: #C0FFFF; }"));
    Text2->setFixedHeight(Twips::toPixels(495));
    Text2->installEventFilter(this);

    lblDescription = new QLabel(this);
    lblDescription->setObjectName(QStringLiteral("lblDescription"));
    lblDescription->setWordWrap(true);
    lblDescription->setMinimumHeight(Twips::toPixels(495));
    lblDescription->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    Label1 = new QLabel(QStringLiteral("Esc-close the bar code panel"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont italic = Label1->font();
    italic.setItalic(true);
    Label1->setFont(italic);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setAutoDefault(false);
    OKButton->hide();
    CancelButton = new QPushButton(QStringLiteral("Close"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setAutoDefault(false);
    // Tabbing never leaves the entry box.
    CancelButton->installEventFilter(this);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(Label1, 1);
    bottom->addWidget(OKButton);
    bottom->addWidget(CancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Text2);
    layout->addWidget(lblDescription, 1);
    layout->addLayout(bottom);
    Text2->setMinimumWidth(Twips::toPixels(4200));
    layout->setSizeConstraint(QLayout::SetFixedSize);

    m_rest = new QTimer(this);
    m_rest->setSingleShot(true);
    connect(m_rest, &QTimer::timeout, this, &frmScanBarCode::endRest);

    // A new item from a scan that is not in the item list: the item editor,
    // opened through the command registry, with the bar code preset.
    scan.openNewItem = [this](const QString &barCode) {
        ProduDetRequest r;
        r.pbNew = true;
        r.barCode = barCode;
        r.owner = this;
        CommandRegistry::instance().openEditor(r);
    };
    scan.addItem = [this](int productKey) {
        ItemReceiver *target = receiverNow();
        if (!target)
            return ScanBarCode::Added::NoDocument;
        AddItemRequest r;
        r.productKey = productKey;
        r.withoutFind = false;
        r.quantity = 1;
        const std::optional<DocumentKind> documentKind = documentKindFromName(pbRegim);
        // Invoice gives true, Transfer false. A name that matches no kind leaves documentKind
        // empty, which differs from all four and gives true.
        r.withPrice = documentKind != DocumentKind::POrder && documentKind != DocumentKind::Receiver
            && documentKind != DocumentKind::WorkOrder && documentKind != DocumentKind::Transfer;
        return target->AddItem(r) ? ScanBarCode::Added::Yes : ScanBarCode::Added::Refused;
    };
}

// The editor the scans go to, when it is still open: a closed editor (hidden
// or deleted) takes nothing.
ItemReceiver *frmScanBarCode::receiverNow() const
{
    const std::optional<DocumentKind> documentKind = documentKindFromName(pbRegim);
    QWidget *target = editor;
    // An editor that is set wins over the lookup, even when hidden; the check below then returns
    // null rather than trying another window.
    if (!editor) {
        AppContext::OpenEditors &open = AppContext::current().editors;
        if (documentKind == DocumentKind::Invoice || documentKind == DocumentKind::SaleReceipt)
            target = open.ActiveInvoiceEditor;
        else if (documentKind == DocumentKind::Order)
            target = open.ActiveOrderEditor;
        else if (documentKind == DocumentKind::Estimate)
            target = open.ActiveEstimateEditor;
        else if (documentKind == DocumentKind::WorkOrder || documentKind == DocumentKind::Transfer)
            target = open.ActiveWorkOrderEditor;
        else if (documentKind == DocumentKind::POrder)
            target = open.ActivePOrderEditor;
        else if (documentKind == DocumentKind::Receiver)
            target = open.ActiveReceiverEditor;
    }
    if (!target || !target->isVisible())
        return nullptr;
    // Gives null for a window that is not an ItemReceiver, which addItem reports as NoDocument
    // just like a closed one.
    return dynamic_cast<ItemReceiver *>(target);
}

// A null target skips the move and leaves the choice of editor to receiverNow. exec() blocks until
// the window closes, and editor is not reset afterwards.
void frmScanBarCode::showFor(QWidget *target, int down)
{
    editor = target;
    if (target)
        move(target->pos() + QPoint(Twips::toPixels(1500), Twips::toPixels(down)));
    Text2->setFocus();
    exec();
}

void frmScanBarCode::scanEntered()
{
    const QString text = Text2->toPlainText();
    ScanBarCode::Outcome out;
    // A standard exception must not leave this method, as it runs inside a Qt event handler. Its
    // text is shown in red, with queried set so that the branch below does not clear it.
    try {
        out = scan.enter(text);
    } catch (const std::exception &e) {
        out.queried = true;
        out.red = true;
        out.description = QString::fromUtf8(e.what());
    }
    // With nothing queried there is no result to show, and the box is ready for the next code at
    // once, without a rest.
    if (!out.queried) {
        lblDescription->clear();
        Text2->clear();
        return;
    }
    lblDescription->setStyleSheet(out.red ? QStringLiteral("color: red") : QStringLiteral("color: black"));
    lblDescription->setText(out.description);
    // The rest that spaces successive scans; the box empties at its end.
    m_resting = true;
    m_rest->start(pauseMs);
}

void frmScanBarCode::endRest()
{
    // Cleared before the replay; otherwise the filter would store each resent key again instead of
    // letting it through.
    m_resting = false;
    Text2->clear();
    // What was typed during the rest goes into the box now, in order.
    const QList<PendingKey> pending = std::exchange(m_pending, {});
    for (const PendingKey &k : pending) {
        QKeyEvent press(QEvent::KeyPress, k.key, k.modifiers, k.text);
        QCoreApplication::sendEvent(Text2, &press);
        if (m_resting) {
            // An Enter among them started the next rest: keep the rest for it.
            const qsizetype done = &k - pending.constData() + 1;
            // With 1, 2, Enter, 3 pending and the Enter starting a rest, its index is 2, so done
            // is 3 and mid(3) keeps just the 3 for the next endRest.
            m_pending = pending.mid(done);
            return;
        }
    }
}

bool frmScanBarCode::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Text2 && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Checked before the rest, so Escape can close the window at once instead of waiting in
        // m_pending.
        if (key->key() == Qt::Key_Escape)
            return QDialog::eventFilter(watched, event);
        if (m_resting) {
            // The event does not outlive its delivery, so its parts are copied; returning true
            // keeps the key out of the box for now.
            m_pending.append({key->key(), key->modifiers(), key->text()});
            return true;
        }
        // The filter consumes Enter, so the multi-line box gets no line break from it.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            scanEntered();
            return true;
        }
    }
    if (watched == CancelButton && event->type() == QEvent::FocusIn)
        Text2->setFocus();
    return QDialog::eventFilter(watched, event);
}

#include "moc_frmScanBarCode.cpp"
