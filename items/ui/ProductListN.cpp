/*
 * Runs a search window over the items and passes the picked rows to a document editor. Opening the
 * window restores its place, prices and filters, and may start a search at once. A search counts
 * the matches, shows a first block of rows, then leaves a reader and a zero-interval timer to
 * append the rest while the window stays usable. Adding sends the ticked rows, or the current row
 * when none is ticked. pbRegim prefixes the stored settings and picks the receiving editor, so it
 * must be set before the window is shown.
 */
#include "items/ui/ProductListN.h"

#include "core/ui/FontSettings.h"
#include "core/Lookups.h"
#include "core/Module1.h"
#include "core/Twips.h"
#include "items/ItemListModel.h"
#include "core/AppContext.h"
#include "platform/Dialogs.h"
#include "platform/UserStore.h"
#include "items/ui/frmAddItem.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <exception>

namespace {


// The kind goes in front of the setting name, so regim "X" with suffix "chkOnHand" reads
// "XchkOnHand" and each kind keeps its own values. saveReg must build names the same way, or saved
// values are no longer found.
QString reg(const QString &regim, const char *suffix, const QString &def)
{
    return UserStore::GetSetting(UserStore::SettingsSection, regim + QLatin1String(suffix), def);
}

void saveReg(const QString &regim, const char *suffix, const QString &value)
{
    UserStore::SaveSetting(UserStore::SettingsSection, regim + QLatin1String(suffix), value);
}

// Turns the kind into the name of an editor slot and takes the window that is in that slot now.
// cmdEnter_Click asks again on each add, so the picker follows whichever editor is open at that
// moment. An unmatched name leaves w null.
ItemReceiver *openEditor(const QString &regim)
{
    AppContext::OpenEditors &e = AppContext::current().editors;
    const QString ref = ItemSearch::editorReference(regim);
    QWidget *w = nullptr;
    if (ref == QLatin1String("ActiveInvoiceEditor"))
        w = e.ActiveInvoiceEditor;
    else if (ref == QLatin1String("ActiveEstimateEditor"))
        w = e.ActiveEstimateEditor;
    else if (ref == QLatin1String("ActiveOrderEditor"))
        w = e.ActiveOrderEditor;
    else if (ref == QLatin1String("ActiveWorkOrderEditor"))
        w = e.ActiveWorkOrderEditor;
    else if (ref == QLatin1String("ActiveReceiverEditor"))
        w = e.ActiveReceiverEditor;
    else if (ref == QLatin1String("ActivePOrderEditor"))
        w = e.ActivePOrderEditor;
    // The cast is a run-time check: a null window, or one that is no ItemReceiver, gives null,
    // which cmdEnter_Click passes on to handOver.
    return dynamic_cast<ItemReceiver *>(w);
}

}

// Returns a reference to one function object shared by the pickers, so callers set it by assigning
// to the call's result. As a local static it is created on first use and does not depend on
// start-up order. Set it before the window loads, because Form_Load enables the button by it.
std::function<std::optional<QString>(QWidget *, const QString &)> &ProductListN::departmentChooser()
{
    static std::function<std::optional<QString>(QWidget *, const QString &)> chooser;
    return chooser;
}

ProductListN::ProductListN(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ProductListN"));
    setWindowTitle(QStringLiteral("Item list"));
    setSizeGripEnabled(true);
    receiverFor = openEditor;
    askQuantity = [this](const QString &caption) -> std::optional<double> {
        frmAddItem dialog(this);
        dialog.setWindowTitle(caption);
        dialog.pbOK = false;
        dialog.exec();
        if (!dialog.pbOK)
            return std::nullopt;
        return dialog.pbQty;
    };

    auto named = [](QWidget *w, const char *name) { w->setObjectName(QString::fromLatin1(name)); return w; };
    auto *filters = new QGridLayout;
    txtItem = new QLineEdit(this);
    txtDescription = new QLineEdit(this);
    txtDepartment = new QLineEdit(this);
    named(txtItem, "txtItem");
    named(txtDescription, "txtDescription");
    named(txtDepartment, "txtDepartment");
    auto label = [this](const QString &text, QWidget *buddy) {
        auto *l = new QLabel(text, this);
        l->setBuddy(buddy);
        return l;
    };
    filters->addWidget(label(QStringLiteral("&Item code,   F6"), txtItem), 0, 0);
    filters->addWidget(txtItem, 0, 1);
    filters->addWidget(label(QStringLiteral("Descri&ption"), txtDescription), 1, 0);
    filters->addWidget(txtDescription, 1, 1);
    filters->addWidget(label(QStringLiteral("Depar&tment"), txtDepartment), 2, 0);
    auto *dep = new QHBoxLayout;
    dep->addWidget(txtDepartment, 1);
    cmdDepartment = new QPushButton(QStringLiteral("..."), this);
    named(cmdDepartment, "cmdDepartment");
    cmdDepartment->setToolTip(QStringLiteral("Departments"));
    // With auto-default off on the push buttons, Enter in a filter box does not also press one of
    // them; the box's returnPressed signal starts the search instead.
    cmdDepartment->setAutoDefault(false);
    cmdDepartment->setFixedWidth(cmdDepartment->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 16);
    dep->addWidget(cmdDepartment);
    filters->addLayout(dep, 2, 1);

    auto *match = new QGroupBox(this);
    match->setObjectName(QStringLiteral("fraMatch"));
    auto *matchLayout = new QVBoxLayout(match);
    const char *matchTexts[3] = {"look at the &begin of codes", "an&y", "e&nd"};
    auto *group = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        optMatch[i] = new QRadioButton(QString::fromLatin1(matchTexts[i]), match);
        optMatch[i]->setObjectName(QStringLiteral("optMatch%1").arg(i));
        // The index doubles as the option number of the filters: 0 for the beginning, 1 for any
        // place, 2 for the end. currentFilters and Form_Load rely on this order.
        group->addButton(optMatch[i], i);
        matchLayout->addWidget(optMatch[i]);
    }
    optMatch[0]->setChecked(true);

    auto *right = new QVBoxLayout;
    chkOnHand = new QCheckBox(QStringLiteral("On &Hand <>0"), this);
    named(chkOnHand, "chkOnHand");
    right->addWidget(chkOnHand);
    auto *prices = new QHBoxLayout;
    cboPrices = new QComboBox(this);
    named(cboPrices, "cboPrices");
    prices->addWidget(label(QStringLiteral("P&rices:"), cboPrices));
    prices->addWidget(cboPrices, 1);
    right->addLayout(prices);
    cmdSearch = new QPushButton(QStringLiteral("&Search, F7"), this);
    named(cmdSearch, "cmdSearch");
    cmdSearch->setAutoDefault(false);
    right->addWidget(cmdSearch);
    right->addStretch();

    auto *top = new QHBoxLayout;
    top->addLayout(filters, 3);
    top->addWidget(match, 0);
    top->addLayout(right, 1);

    m_model = new ItemListModel(this);
    m_readTimer = new QTimer(this);
    // A zero interval fires as soon as the event loop has handled its waiting events, so batches
    // are read between clicks and repaints.
    m_readTimer->setInterval(0);
    connect(m_readTimer, &QTimer::timeout, this, &ProductListN::readMoreRows);
    ListView1 = new QTreeView(this);
    named(ListView1, "ListView1");
    ListView1->setModel(m_model);
    ListView1->setRootIsDecorated(false);
    ListView1->setUniformRowHeights(true);
    ListView1->setAlternatingRowColors(true);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->installEventFilter(this);
    lblWait = new QLabel(this);
    named(lblWait, "lblWait");
    lblWait->setAlignment(Qt::AlignCenter);
    lblWait->setFrameShape(QFrame::Box);
    lblWait->hide();

    lblHint = new QLabel(QStringLiteral("Use Enter or F4 to select items"), this);
    named(lblHint, "lblHint");
    lblRecords = new QLabel(QStringLiteral("0 records"), this);
    named(lblRecords, "lblRecords");
    chkWithFind = new QCheckBox(this);
    named(chkWithFind, "chkWithFind");
    cmdEnter = new QPushButton(ItemSearch::enterCaption(0), this);
    named(cmdEnter, "cmdEnter");
    cmdEnter->setAutoDefault(false);
    cmdClose = new QPushButton(QStringLiteral("&Close, Esc"), this);
    named(cmdClose, "cmdClose");
    cmdClose->setAutoDefault(false);

    auto *bottom = new QGridLayout;
    bottom->addWidget(lblHint, 0, 0);
    bottom->addWidget(lblRecords, 0, 1);
    bottom->addWidget(chkWithFind, 1, 0, 1, 2);
    bottom->setColumnStretch(1, 1);
    bottom->addWidget(cmdEnter, 0, 2, 2, 1);
    bottom->addWidget(cmdClose, 0, 3, 2, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(lblWait);
    layout->addWidget(ListView1, 1);
    layout->addLayout(bottom);

    setTabOrder(txtItem, txtDescription);
    setTabOrder(txtDescription, txtDepartment);
    setTabOrder(txtDepartment, cmdDepartment);
    setTabOrder(cmdDepartment, optMatch[0]);
    setTabOrder(optMatch[0], chkOnHand);
    setTabOrder(chkOnHand, cboPrices);
    setTabOrder(cboPrices, cmdSearch);
    setTabOrder(cmdSearch, ListView1);
    setTabOrder(ListView1, cmdEnter);
    setTabOrder(cmdEnter, cmdClose);
    setTabOrder(cmdClose, chkWithFind);

    connect(cmdSearch, &QPushButton::clicked, this, &ProductListN::cmdSearch_Click);
    connect(cmdEnter, &QPushButton::clicked, this, &ProductListN::cmdEnter_Click);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdDepartment, &QPushButton::clicked, this, &ProductListN::cmdDepartment_Click);
    // The activated signal comes from a choice by the user, not from setCurrentIndex, so filling
    // the box in Form_Load starts no search.
    connect(cboPrices, &QComboBox::activated, this, &ProductListN::cboPrices_Click);
    for (QLineEdit *e : {txtItem, txtDescription, txtDepartment})
        connect(e, &QLineEdit::returnPressed, this, &ProductListN::cmdSearch_Click);
    // With rows ticked, cmdEnter_Click would hand over those rows instead of the one
    // double-clicked, so a double-click does nothing then.
    connect(ListView1, &QTreeView::doubleClicked, this, [this] {
        if (m_model->tickedCount() == 0)
            cmdEnter_Click();
    });
    connect(m_model, &ItemListModel::tickedChanged, this, [this] { recountTicks(); });
    auto *f7 = new QShortcut(QKeySequence(Qt::Key_F7), this);
    connect(f7, &QShortcut::activated, this, &ProductListN::cmdSearch_Click);
    auto *f6 = new QShortcut(QKeySequence(Qt::Key_F6), this);
    connect(f6, &QShortcut::activated, this, [this] {
        txtItem->setFocus();
        txtItem->selectAll();
    });
    Module1::ApplyFormFont(this);
}

// A window can get several show events in one run, for example after being minimized, so the flag
// limits loading to the first. done() clears it, and the next exec() loads again with the caller's
// new values.
void ProductListN::showEvent(QShowEvent *event)
{
    if (!m_shownOnce) {
        m_shownOnce = true;
        Form_Load();
    }
    QDialog::showEvent(event);
}

// Restores the state saved for pbRegim, then decides whether to search straight away. Prices must
// be in the box before a saved index can be selected, and the filters must be set before
// cmdSearch_Click reads them. A standard exception ends the load at that point with a message, and
// the window still opens.
void ProductListN::Form_Load()
{
    m_loaded = false;
    // Set here as well, so a direct call before the window is shown is not followed by a second
    // load from showEvent.
    m_shownOnce = true;
    cmdDepartment->setEnabled(bool(departmentChooser()));
    try {
        QRect around = parentWidget() ? parentWidget()->window()->geometry()
                                      : QApplication::primaryScreen()->availableGeometry();
        // Places and sizes are stored in twips and converted to pixels for Qt. With nothing saved,
        // the window opens 500 twips below and 800 twips right of the top left corner of the
        // parent window, or of the screen when there is no parent.
        const int top = reg(pbRegim, "ProdListNTop", QString::number(Twips::fromPixels(around.top()) + 500)).toInt();
        const int left = reg(pbRegim, "ProdListNLeft", QString::number(Twips::fromPixels(around.left()) + 800)).toInt();
        const int width = reg(pbRegim, "ProdListNWidth", QStringLiteral("9576")).toInt();
        const int height = reg(pbRegim, "ProdListNHeight", QStringLiteral("5892")).toInt();
        setGeometry(Twips::toPixels(left), Twips::toPixels(top), Twips::toPixels(width), Twips::toPixels(height));
        const int regPrice = reg(pbRegim, "ProdListNPrice", QStringLiteral("0")).toInt();
        chkOnHand->setChecked(reg(pbRegim, "chkOnHand", QStringLiteral("0")) == QLatin1String("1"));
        chkWithFind->setChecked(reg(pbRegim, "chkWithFind", QStringLiteral("0")) == QLatin1String("1"));
        const ItemSearch::Filters saved = ItemSearch::readSavedFilters(pbRegim);

        chkWithFind->setText(QStringLiteral("Search for items in the ") + pbRegim);
        const int defaults[5] = {1700, 2800, 1200, 1400, 1700};
        for (int i = 0; i < 5; ++i)
            ListView1->setColumnWidth(i, Twips::toPixels(
                reg(pbRegim, QStringLiteral("ProdListNCol%1").arg(i + 1).toLatin1().constData(), QString::number(defaults[i])).toInt()));
        setWindowTitle(pbLocationName.isEmpty() ? QStringLiteral("Item list") : QStringLiteral("Item list for ") + pbLocationName);

        m_prices = ItemSearch::priceEntries(pbRegim, ItemSearch::PriceSettings::read(), pbInvoiceCustomer);
        cboPrices->clear();
        for (const auto &p : m_prices)
            cboPrices->addItem(p.caption, p.code);
        // The saved index may not fit the present list. With 3 prices a saved 2 is kept and a
        // saved 3 falls back to 0; an empty list gives -1, which priceCode turns into 0.
        cboPrices->setCurrentIndex(regPrice >= 0 && regPrice < cboPrices->count() ? regPrice : (cboPrices->count() ? 0 : -1));
        m_loaded = true;

        // Saved text brings back the last search, and its on-hand flag and price override the ones
        // set above. The option is range checked because it indexes optMatch. Without saved text,
        // searchAtOpening decides from the saved filters and the number of products.
        if (saved.anyText()) {
            txtItem->setText(saved.item);
            txtDescription->setText(saved.description);
            txtDepartment->setText(saved.department);
            chkOnHand->setChecked(saved.onHand);
            if (saved.option >= 0 && saved.option <= 2)
                optMatch[saved.option]->setChecked(true);
            if (saved.priceIndex >= 0 && saved.priceIndex < cboPrices->count())
                cboPrices->setCurrentIndex(saved.priceIndex);
            cmdSearch_Click();
        } else if (ItemSearch::searchAtOpening(saved, Module1::CountProducts())) {
            cmdSearch_Click();
        }
    } catch (const std::exception &e) {
        Dialogs::MsgBox(QString::fromUtf8(e.what()), Dialogs::Critical, QStringLiteral("ProductListN Load"));
    }
}

ItemSearch::Filters ProductListN::currentFilters() const
{
    ItemSearch::Filters f;
    f.item = txtItem->text();
    f.description = txtDescription->text();
    f.department = txtDepartment->text();
    f.option = optMatch[1]->isChecked() ? 1 : optMatch[2]->isChecked() ? 2 : 0;
    f.onHand = chkOnHand->isChecked();
    f.priceIndex = cboPrices->currentIndex();
    return f;
}

int ProductListN::priceCode() const
{
    return cboPrices->currentIndex() >= 0 ? cboPrices->currentData().toInt() : 0;
}

// Up to the question the old list stays untouched; from stopReading on it is replaced. The clock
// starts at the click but is copied to m_searchClock only when the search goes ahead, so a
// declined search does not disturb the timing shown for rows still arriving.
void ProductListN::cmdSearch_Click()
{
    QElapsedTimer clock;
    clock.start();
    // Tells the catch block whether the wait cursor is on. Override cursors are stacked, so each
    // one set must be restored exactly once, and before the message box opens.
    bool waiting = false;
    try {
        const ItemSearch::Filters f = currentFilters();
        const ItemSearch::Query q = ItemSearch::buildQuery(f, pbLocation, pbInvoiceCustomer, Module1::DbKind);
        // Counting comes before any row is read, so the user can refuse a long list. Exactly
        // askAbove matches pass without a question; one more brings it up.
        const qint64 count = ItemSearch::readCount(q);
        // "No" leaves the list as it is, rows of the search before still
        // coming in included.
        if (count > ItemSearch::askAbove
            && !Module1::AskYesNo(ItemSearch::tooManyQuestion(count), QStringLiteral("Item list")))
            return;
        // The rows of the search before that are not read yet are not wanted.
        stopReading();
        m_searchClock = clock;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        waiting = true;
        m_model->clear();
        lblWait->setText(QStringLiteral("Wait..."));
        lblWait->show();
        // The reading below blocks the event loop, so the label has to be painted now. User input
        // is held back so that a click cannot start a second search inside this one.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        m_model->setPriceCaption(cboPrices->currentIndex() >= 0 ? cboPrices->currentText() : QStringLiteral("Price"));
        // The first screenful is shown as soon as it is read; the rest is
        // read in the background, a batch per turn of the event loop.
        auto reader = std::make_unique<ItemSearch::RowReader>(q, pbRegim, pbLocation, priceCode(), Module1::PriceDecimals,
                                                              firstRows);
        // For 5000 matches, 200 rows appear here and the timer brings the other 4800 in batches of
        // 2000, 2000 and 800.
        m_model->setRows(reader->next(firstRows));
        if (m_model->rowCount() == 0) {
            lblWait->setText(QStringLiteral("Not found"));
        } else {
            lblWait->hide();
            ListView1->scrollToTop();
            ListView1->setCurrentIndex(m_model->index(0, 0));
            if (ListView1->isVisible())
                ListView1->setFocus();
        }
        lblRecords->setText(ItemSearch::recordLabel(m_model->rowCount(), m_searchClock.elapsed()));
        // Reached only after the first rows were read, so a search that failed before this does
        // not replace the saved filters.
        ItemSearch::writeSavedFilters(pbRegim, f);
        QApplication::restoreOverrideCursor();
        waiting = false;
        // The reader moves to the member only when rows remain. A short result is complete here:
        // the local reader is destroyed and the timer stays off.
        if (!reader->atEnd()) {
            m_reader = std::move(reader);
            m_readTimer->start();
        }
    } catch (const std::exception &e) {
        if (waiting)
            QApplication::restoreOverrideCursor();
        searchFailed(e);
    }
}

// Reads one batch per timer tick, which gives the event loop a turn between batches. The label is
// rewritten with the growing total and the time since the search began. If a batch fails, the rows
// already shown stay in the list.
void ProductListN::readMoreRows()
{
    if (!m_reader)
        return;
    try {
        m_model->appendRows(m_reader->next(rowBatch));
        lblRecords->setText(ItemSearch::recordLabel(m_model->rowCount(), m_searchClock.elapsed()));
        if (m_reader->atEnd())
            stopReading();
    } catch (const std::exception &e) {
        // Reading must stop before the message box opens, because the box runs its own event loop
        // and the timer would go on firing in it.
        stopReading();
        searchFailed(e);
    }
}

// Timer and reader end together, which also makes isReadingRows false. It has no effect when
// nothing is being read, so callers need no check.
void ProductListN::stopReading()
{
    m_readTimer->stop();
    m_reader.reset();
}

void ProductListN::searchFailed(const std::exception &e)
{
    lblWait->hide();
    Dialogs::MsgBox(QString::fromUtf8(e.what()), Dialogs::Critical, QStringLiteral("Item List Search"));
}

// Without ticks the current row is added after a quantity prompt; with ticks the ticked rows go
// over together, with quantity 1 and no prompt. A row is marked as added only where the result of
// handOver is true for it. The window stays open, with the focus back in the list, so more items
// can follow.
void ProductListN::cmdEnter_Click()
{
    try {
        const int code = priceCode();
        const QString caption = cboPrices->currentText();
        const bool withoutFind = !chkWithFind->isChecked();
        ItemReceiver *receiver = receiverFor ? receiverFor(pbRegim) : nullptr;
        if (m_model->tickedCount() == 0) {
            const QModelIndex current = ListView1->currentIndex();
            if (current.isValid()) {
                const int r = current.row();
                const ItemSearch::Row &row = m_model->row(r);
                const std::optional<double> qty = askQuantity(QStringLiteral("Add item -") + row.fullName);
                // A cancelled prompt and a quantity of 0 both add nothing.
                if (qty && *qty != 0) {
                    const QList<bool> taken = ItemSearch::handOver(
                        receiver, pbRegim, {{ItemSearch::rowKey(row.productKey), row.priceValue}}, *qty, caption, code, withoutFind);
                    if (taken.value(0))
                        m_model->setAdded(r);
                }
            }
        } else {
            // Both lists grow in step, so result i belongs to rows.at(i). With rows 2 and 5
            // ticked, a result of true, false marks row 2 and leaves row 5 as it was.
            QList<int> rows;
            QList<ItemSearch::Pick> picks;
            for (int r = 0; r < m_model->rowCount(); ++r)
                if (m_model->isTicked(r)) {
                    rows << r;
                    picks.append({ItemSearch::rowKey(m_model->row(r).productKey), m_model->row(r).priceValue});
                }
            const QList<bool> taken = ItemSearch::handOver(receiver, pbRegim, picks, 1, caption, code, withoutFind);
            for (qsizetype i = 0; i < taken.size(); ++i)
                if (taken.at(i))
                    m_model->setAdded(rows.at(i));
        }
        recountTicks();
        ListView1->setFocus();
    } catch (const std::exception &e) {
        Dialogs::MsgBox(QString::fromUtf8(e.what()), Dialogs::Critical, QStringLiteral("Item List Add"));
    }
}

// Fills the filter but starts no search. A cancelled choice leaves the text alone, and either root
// key becomes an empty text, so that the root does not end up as a department name in the filter.
void ProductListN::cmdDepartment_Click()
{
    if (!departmentChooser())
        return;
    const std::optional<QString> path = departmentChooser()(this, txtDepartment->text());
    if (!path)
        return;
    const bool root = *path == QLatin1String("AllDepartment") || *path == QLatin1String("All_Department");
    txtDepartment->setText(root ? QString() : *path);
}

// The reader is built with one price code and its rows carry that price, so a new choice needs a
// new search. With an empty list there is nothing to refresh and the choice waits for the next
// search.
void ProductListN::cboPrices_Click()
{
    if (!m_loaded || m_model->rowCount() == 0)
        return;
    ListView1->setToolTip(ItemSearch::priceToolTip(priceCode(), pbInvoiceCustomer));
    cmdSearch_Click();
}

void ProductListN::recountTicks()
{
    cmdEnter->setText(ItemSearch::enterCaption(m_model->tickedCount()));
}

// Enter adds items. F4 flips the tick of the current row and moves down one, so pressing it
// repeatedly ticks a run of rows; on the last row the selection stays put. Returning true keeps
// the key from the tree view.
bool ProductListN::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ListView1 && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            cmdEnter_Click();
            return true;
        }
        if (key->key() == Qt::Key_F4) {
            const QModelIndex current = ListView1->currentIndex();
            if (current.isValid()) {
                m_model->setTicked(current.row(), !m_model->isTicked(current.row()));
                if (current.row() + 1 < m_model->rowCount())
                    ListView1->setCurrentIndex(m_model->index(current.row() + 1, 0));
            }
            recountTicks();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Writes the values that Form_Load reads back, under the same names. A minimized window keeps the
// place saved earlier. The text filters are missing here because a search saves them itself.
void ProductListN::saveWindowState()
{
    if (!isMinimized()) {
        const QRect g = geometry();
        saveReg(pbRegim, "ProdListNTop", QString::number(Twips::fromPixels(g.top())));
        saveReg(pbRegim, "ProdListNLeft", QString::number(Twips::fromPixels(g.left())));
        saveReg(pbRegim, "ProdListNWidth", QString::number(Twips::fromPixels(g.width())));
        saveReg(pbRegim, "ProdListNHeight", QString::number(Twips::fromPixels(g.height())));
    }
    // The customer holds for one run only; a caller that reuses the window has to set it again
    // before exec().
    pbInvoiceCustomer = 0;
    saveReg(pbRegim, "ProdListNPrice", QString::number(cboPrices->currentIndex()));
    saveReg(pbRegim, "chkOnHand", chkOnHand->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    saveReg(pbRegim, "chkWithFind", chkWithFind->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    for (int i = 0; i < 5; ++i)
        saveReg(pbRegim, QStringLiteral("ProdListNCol%1").arg(i + 1).toLatin1().constData(),
                QString::number(Twips::fromPixels(ListView1->columnWidth(i))));
}

// Accepting and rejecting both end here, so this is the place for work needed at each close.
// Reading stops first so that no batch arrives after closing, and the cleared flag makes the next
// showing load afresh.
void ProductListN::done(int result)
{
    stopReading();
    saveWindowState();
    m_shownOnce = false;
    QDialog::done(result);
}

#include "moc_ProductListN.cpp"
