/*
 * Plays one workstation of the busy shop: until a set time it creates, edits, saves and deletes
 * sales, purchase, payment and work order documents at random. Worker::run prepares the session
 * and the connection, then draws weighted actions; an action opens a document, changes it in
 * memory, pauses, and hands its save to journaled, which records the start and the result. Claim
 * files and file locks in the run folder settle between the processes who may take in, edit or
 * delete an order. The actions rely on the customers, vendors and items that catalogueRows writes.
 */
#include "ShopWorker.h"

#include "ShopJournal.h"

#include "core/Module1.h"
#include "core/Session.h"
#include "lists/DocumentDelete.h"
#include "payments/PaymentDocument.h"
#include "payments/PaymentSave.h"
#include "platform/Dialogs.h"
#include "platform/Sound.h"
#include "platform/ado/AdoTypes.h"
#include "pos/PosReceipt.h"
#include "purchasing/POrderDocument.h"
#include "purchasing/POrderSave.h"
#include "purchasing/ReceivePOrder.h"
#include "purchasing/ReceiverDocument.h"
#include "purchasing/ReceiverSave.h"
#include "sales/SalesConvert.h"
#include "sales/SalesDocument.h"
#include "sales/SalesSave.h"
#include "workorders/WorkOrderDocument.h"
#include "workorders/WorkOrderSave.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QThread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <exception>
#include <functional>
#include <memory>

namespace Shop {

// Builds the SQL text of the base data, one statement to a line. The codes are made from the keys
// (item 101 is I101), and setItem, receipt and workOrder build item and vendor codes by the same
// pattern, so a change of pattern has to be made in all of them.
QString catalogueRows()
{
    QStringList s;
    for (int c : Catalogue::customers)
        s << QStringLiteral("INSERT INTO Customer (CustomerKey, CustomNomer, FullName, CompanyName) VALUES (%1, 'C%1', "
                            "'Customer %1', 'Customer %1 Ltd');")
                 .arg(c);
    for (int v : Catalogue::vendors)
        s << QStringLiteral("INSERT INTO Vendor (VendorKey, VendorNomer, FullName, CompanyName) VALUES (%1, 'V%1', "
                            "'Vendor %1', 'Vendor %1 Ltd');")
                 .arg(v);
    // The first arg call fills each %1 with the key, the second each %2 with the price, so the
    // sales, list and cost prices of an item are equal. setItem puts the same Catalogue::price on
    // document lines.
    for (int i : Catalogue::items)
        s << QStringLiteral("INSERT INTO Product (ProductKey, ProductCode, ProductName, FullName, InvDescription, "
                            "PODescription, ProdType, TaxInv, TaxPo, SalesPrice, ListPrice, YourCost) VALUES (%1, 'I%1', "
                            "'I%1', 'I%1', 'Item %1', 'Item %1', 2, 0, 0, %2, %2, %2);")
                 .arg(i)
                 .arg(Catalogue::price(i));
    s << QStringLiteral("INSERT INTO Product (ProductKey, ProductCode, ProductName, FullName, InvDescription, PODescription, "
                        "ProdType, TaxInv, TaxPo, SalesPrice, ListPrice, YourCost) VALUES (%1, 'I%1', 'I%1', 'I%1', "
                        "'Assembly %1', 'Assembly %1', 12, 0, 0, 40, 40, 40);")
             .arg(Catalogue::assembly);
    // One assembly takes two of item 101 and one of item 102. Both keys are written out here and
    // not drawn from the catalogue's list, so they have to be kept in step with it.
    s << QStringLiteral("INSERT INTO ProductSet (ProductGroup, Component, Quantity) VALUES (%1, 101, 2), (%1, 102, 1);")
             .arg(Catalogue::assembly);
    return s.join(QLatin1Char('\n'));
}

namespace {

// An advisory lock on a file of the run folder: the workstations' own
// agreement about a sales or purchase order (see Worker::orderLock), never
// one the program knows of. The kernel drops it when its process is killed.
// It is only tried, never waited for: a workstation that waited for it while
// it held the database file's shared lock (an open read) would wait for one
// that waits for that database lock.
class FileLock
{
public:
    FileLock(const QString &path, bool exclusive)
    {
        // The first process to come creates the file, and it is left in place afterwards: if it
        // were removed on release, one process could hold the lock of the old file while another
        // locked a new file of the same name.
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        // A lock held elsewhere makes flock fail at once because of LOCK_NB. A file that could not
        // be opened ends the same way, with m_held false, so a caller has to ask held() before
        // relying on the lock.
        if (m_fd >= 0 && ::flock(m_fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0)
            m_held = true;
    }
    bool held() const { return m_held; }
    ~FileLock()
    {
        // Closing the descriptor also releases the lock, so the object's lifetime is the time the
        // lock is held.
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // A copy would close the same descriptor a second time, and the first of the two to go would
    // release the lock under the other.
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

private:
    int m_fd = -1;
    bool m_held = false;
};

// What one save or deletion reports to journaled. A key left at -1 means that it has none to
// report, and the journal then keeps the key the operation began with.
struct Outcome
{
    QString outcome; // saved, refused, failed, deleted
    int key = -1;
    QString number;
    QString message;
};

// The state of one workstation process. All random choices come from the one generator in a single
// sequence, so a draw added or removed anywhere shifts every later choice made from the same seed.
class Worker
{
public:
    explicit Worker(const WorkerSetup &s)
        : m_setup(s)
        , m_random(s.seed)
        , m_journal(QDir(s.folder).filePath(QStringLiteral("journal-%1.txt").arg(s.name)))
    {
        // mkpath also succeeds when another workstation has already made the folder. Both must
        // exist before the first claim or lock, because open creates a file but not its folder.
        // The journal is opened before this, in the initializer list, so the run folder itself has
        // to be there already.
        QDir(s.folder).mkpath(QStringLiteral("claims"));
        QDir(s.folder).mkpath(QStringLiteral("locks"));
    }

    int run();

private:
    // ---- the operations ---------------------------------------------------
    void salesDocument(const QString &regim, bool edit);
    void invoiceOrder();
    void tillSale();
    void purchaseOrder(bool edit);
    void receipt(bool edit);
    void receiveOrder();
    void payment(bool vendor, bool edit);
    void workOrder(bool edit);
    void deleteDocument();

    // ---- helpers ----------------------------------------------------------
    QString nextId() { return QStringLiteral("%1n%2").arg(m_setup.name).arg(++m_sequence); }
    int pick(const QString &sql, const QVariantList &params = {});
    // One of the newest orders nobody has taken into a document yet: the
    // workstations that invoice (receive) orders and those that edit them
    // work on the same few, so that they meet.
    int pickOpenOrder(const QString &table);
    int item() { return Catalogue::items[m_random.bounded(int(std::size(Catalogue::items)))]; }
    int customer() { return Catalogue::customers[m_random.bounded(int(std::size(Catalogue::customers)))]; }
    int vendor() { return Catalogue::vendors[m_random.bounded(int(std::size(Catalogue::vendors)))]; }
    // The upper bound of bounded is excluded, so this gives whole quantities from 1 to 5.
    double quantity() { return double(m_random.bounded(1, 6)); }
    QString claimPath(const QString &table, int key) const
    {
        return QDir(m_setup.folder).filePath(QStringLiteral("claims/%1-%2").arg(table).arg(key));
    }
    // The file's existence is the whole mark; it has no content. Nothing in this class takes a
    // claim back, so an order stays claimed even when the save that took it in was refused or
    // failed.
    bool claimed(const QString &table, int key) const { return QFile::exists(claimPath(table, key)); }
    // Marks an order as taken into a document; false when another
    // workstation took it first.
    bool claim(const QString &table, int key) const
    {
        // O_EXCL makes the test and the creation one step: of two workstations that try together,
        // one creates the file and the other gets an error. Asking claimed first and creating
        // afterwards would let both through.
        const int fd = ::open(QFile::encodeName(claimPath(table, key)).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        ::close(fd);
        return true;
    }
    // The workstations' agreement about a sales or purchase order, so that
    // the checks can hold it to "never more sold (received) than ordered":
    // an order is taken into one invoice (receipt) at most, under this lock
    // held exclusively from the claim until that document's save has ended;
    // an order is edited only when nobody had claimed it when it was opened,
    // and its save runs under the lock shared. So an edit's save never falls
    // between the taking in and the save of the document that takes the
    // order: an edit saved after it was opened before the claim, and the
    // program must refuse it as changed on another workstation. Deletions
    // of orders take the lock exclusively and leave claimed orders alone.
    std::unique_ptr<FileLock> orderLock(const QString &table, int key, bool exclusive) const
    {
        // Each order has a lock file of its own, such as locks/SOrder-12. The returned object may
        // not hold the lock, and the caller must keep it alive for as long as the lock is needed.
        return std::make_unique<FileLock>(
            QDir(m_setup.folder).filePath(QStringLiteral("locks/%1-%2").arg(table).arg(key)), exclusive);
    }

    // Runs a save (or a deletion) under the journal: begin, then end with
    // what the operation says; an exception is a failure with its text.
    void journaled(const QString &op, const QString &kind, const QString &table, int key, const QString &id,
                   const std::function<QString()> &lines, const std::function<Outcome()> &work)
    {
        // Written before the work starts, so that a process killed during the save leaves a begun
        // operation without an end. The signature is taken here too, from the document as it is
        // about to be saved. A deletion passes no function and gets an empty signature.
        m_journal.begin(op, kind, table, key, id, lines ? lines() : QString());
        Outcome o;
        try {
            o = work();
        } catch (const std::exception &e) {
            o.outcome = QStringLiteral("failed");
            o.message = QString::fromUtf8(e.what());
        }
        // After an exception o.key is still -1, and the key the operation began with is written. A
        // new document that was saved reports its own key, which then replaces the -1.
        m_journal.end(id, o.outcome, o.key > 0 ? o.key : key, o.number, o.message);
    }

    WorkerSetup m_setup;
    QRandomGenerator m_random;
    Journal m_journal;
    // Counted up by nextId, so worker w1 gives its operations w1n1, w1n2 and so on; they are
    // unique over the run as long as the worker names are. An operation given up after taking its
    // id leaves a gap in the journal.
    int m_sequence = 0;
};

// Draws one row of the result and returns its first column, or -1 when there is no row, which
// callers take as nothing to do. Another workstation may delete the document before it is opened,
// so callers still have to cope with one that is gone.
int Worker::pick(const QString &sql, const QVariantList &params)
{
    const ado::QueryResult r = Module1::mConn->query(sql, params);
    if (r.rows == 0)
        return -1;
    return r.value(m_random.bounded(int(r.rows)), 0).toInt();
}

int Worker::pickOpenOrder(const QString &table)
{
    // Table and column names cannot be bound as parameters and are put into the text, so the table
    // has to be SOrder or POrder.
    const QString key = table == QLatin1String("SOrder") ? QStringLiteral("InvKey") : QStringLiteral("POrdKey");
    const ado::QueryResult r = Module1::mConn->query(QStringLiteral("SELECT %1 FROM %2 ORDER BY %1 DESC").arg(key, table));
    QList<int> open;
    // Goes down from the highest key until three unclaimed orders are found: with keys 9, 8, 7, 6,
    // 5 and 8 claimed, the choice is among 9, 7 and 6. An order can be claimed right after this,
    // so callers check again or make the claim themselves.
    for (qsizetype i = 0; i < r.rows && open.size() < 3; ++i)
        if (!claimed(table, r.value(i, 0).toInt()))
            open << r.value(i, 0).toInt();
    return open.isEmpty() ? -1 : open.at(m_random.bounded(int(open.size())));
}

// ---- sales documents ------------------------------------------------------

QString salesTable(const QString &regim)
{
    // Invoices and sale receipts share the Invoice table, where TxnType tells them apart; orders
    // have a table of their own.
    return regim == QLatin1String("Order") ? QStringLiteral("SOrder") : QStringLiteral("Invoice");
}

// The lines of a sales, purchase or receipt document as its save writes them.
template <typename Doc>
QString documentLines(const Doc &d, const QString &quantityColumn)
{
    // Builds the signature from the document in memory. The quantity column is a parameter because
    // receipts keep theirs in ToDayReceiv, the other documents in Quantity.
    QStringList lines;
    for (int r = 0; r < d.lineCount(); ++r) {
        const int product = d.lineValue(r, QStringLiteral("ProductKey")).toInt();
        const QString code = d.lineValue(r, QStringLiteral("ProductCode")).toString().trimmed();
        // A row with neither a product key nor a code is a blank one and is left out; one of the
        // two is enough for it to count.
        if (product <= 0 && code.isEmpty())
            continue;
        lines << lineSignature(product, d.lineValue(r, quantityColumn).toDouble(),
                               d.lineValue(r, QStringLiteral("Description")).toString());
    }
    return signature(lines);
}

// Fills a line with an item of the catalogue.
template <typename Doc>
void setItem(Doc &d, int row, int product, const QString &quantityColumn, double quantity, const QString &priceColumn,
             const QString &description)
{
    // The values go straight into the row, so code, key and price must match what catalogueRows
    // stored for the item. Both callers that pass a save's mark as the description depend on it
    // being written here unchanged.
    d.setLineValue(row, QStringLiteral("ProductCode"), QStringLiteral("I%1").arg(product));
    d.setLineValue(row, QStringLiteral("ProductKey"), product);
    d.setLineValue(row, QStringLiteral("Description"), description);
    d.setLineValue(row, quantityColumn, quantity);
    d.setLineValue(row, priceColumn, Catalogue::price(product));
    d.setLineValue(row, QStringLiteral("Taxable"), QStringLiteral("N"));
    d.setLineValue(row, QStringLiteral("ItemType"), 2);
}

// The change an editor makes: each line's description becomes this save's
// mark (so that the checks know which save's lines are stored); lines taken
// from an order keep their item and quantity; another line may get another
// item or quantity, be deleted, or a line be added.
template <typename Doc>
void editLines(Doc &d, QRandomGenerator &random, const QString &id, const QString &quantityColumn,
               const QString &priceColumn, const QString &linkColumn, const std::function<int()> &item)
{
    // Documents that are not taken from an order pass an empty column name, and then no line
    // counts as linked.
    auto linked = [&](int r) { return !linkColumn.isEmpty() && d.lineValue(r, linkColumn).toInt() > 0; };
    // A document taken from an order: a line added or given another item
    // would be counted against the order's line of its item (as the user
    // who types it means), so only its descriptions change, or a line goes.
    bool fromOrder = false;
    // One linked line is enough to bind the whole document. This is settled before the deletion
    // below; otherwise removing the last linked line would free the remaining ones for changes of
    // item and quantity.
    for (int r = 0; r < d.lineCount(); ++r)
        fromOrder = fromOrder || linked(r);
    // One edit in four drops a line, and never the last one, so the deletion cannot empty a
    // document.
    if (d.lineCount() > 1 && random.bounded(4) == 0) {
        const int r = random.bounded(d.lineCount());
        d.deleteLine(r);
    }
    for (int r = 0; r < d.lineCount(); ++r) {
        // About one line in three changes: half of these get another item with a new quantity, the
        // other half a new quantity alone.
        if (!fromOrder && random.bounded(3) == 0) {
            if (random.bounded(2) == 0)
                setItem(d, r, item(), quantityColumn, double(random.bounded(1, 6)), priceColumn, QString());
            else
                d.setLineValue(r, quantityColumn, double(random.bounded(1, 6)));
        }
        d.setLineValue(r, QStringLiteral("Description"), QStringLiteral("%1/%2").arg(id).arg(r));
    }
    // A document that was opened without lines always gets one; others, unless taken from an
    // order, get one in a quarter of the edits.
    if (d.lineCount() == 0 || (!fromOrder && random.bounded(4) == 0)) {
        const int r = d.addLine();
        setItem(d, r, item(), quantityColumn, double(random.bounded(1, 6)), priceColumn, QStringLiteral("%1/%2").arg(id).arg(r));
    }
}

// Creates or edits an invoice, a sale receipt or an order, according to regim. A return before
// journaled leaves no line in the journal, which is right because nothing has been saved by then.
void Worker::salesDocument(const QString &regim, bool edit)
{
    const QString table = salesTable(regim);
    int key = -1;
    // Declared at function level so that the lock lasts until the function returns, after the save
    // and its end line in the journal.
    std::unique_ptr<FileLock> lock;
    if (edit) {
        // Orders come from the few newest open ones, so that edits meet the workstations invoicing
        // them. The others come from all documents of their type: TxnType 0 for invoices, 1 for
        // sale receipts.
        key = regim == QLatin1String("Order") ? pickOpenOrder(table)
                                              : pick(QStringLiteral("SELECT InvKey FROM Invoice WHERE TxnType = ?"),
                                                     {regim == QLatin1String("Invoice") ? 0 : 1});
        if (key < 0)
            return;
        if (regim == QLatin1String("Order") && claimed(table, key))
            return;
    }
    // The hook stored in the document holds its own share of this list, so the list lives as long
    // as either of them. The journal's message is joined from it after the save.
    auto messages = std::make_shared<QStringList>();
    Sales::SalesDocument d;
    d.pbRegim = regim;
    d.pbInvKey = key;
    // A key of -1 stands for a new document, here and in the other document actions.
    d.pbNew = key < 0;
    d.message = [messages](const QString &text, const QString &title) { *messages << title + QStringLiteral(": ") + text; };
    if (!d.Form_Load())
        return;
    // Claimed while it was being read: what was read may already be taken
    // into an invoice, and an edit of it would be the user's own choice.
    if (edit && regim == QLatin1String("Order") && claimed(table, key))
        return;
    const QString id = nextId();
    if (edit) {
        if (d.lineCount() == 0 && d.headerText(QStringLiteral("InvNomer")).isEmpty())
            return; // deleted meanwhile
        // An invoice or sale receipt may hold lines linked to an order through OrdDetKey, which
        // limits what editLines changes. An order passes no link column, so all its lines are open
        // to change.
        editLines(d, m_random, id, QStringLiteral("Quantity"), QStringLiteral("UnitPrice"),
                  regim == QLatin1String("Order") ? QString() : QStringLiteral("OrdDetKey"), [this] { return item(); });
    } else {
        d.customerChosen(customer());
        // One to three lines, as the upper bound is excluded.
        const int count = m_random.bounded(1, 4);
        for (int n = 0; n < count; ++n) {
            // Rows the document already has are filled first and further ones added after them: if
            // it opens with one blank row, the first item goes into row 0 and the second into a
            // new row.
            const int r = n < d.lineCount() ? n : d.addLine();
            setItem(d, r, item(), QStringLiteral("Quantity"), quantity(), QStringLiteral("UnitPrice"),
                    QStringLiteral("%1/%2").arg(id).arg(r));
        }
    }
    // Thinking at the keyboard, so that other workstations save meanwhile;
    // now and then a window is left open a while.
    QThread::msleep(m_random.bounded(5) == 0 ? m_random.bounded(100, 400) : m_random.bounded(0, 30));
    // The lock is tried after the pause and not when the order is opened, since holding it while
    // thinking would keep other workstations from invoicing the order. It is shared, so two edits
    // of one order can both go on and meet in the program's own check.
    if (edit && regim == QLatin1String("Order")) {
        lock = orderLock(table, key, false);
        if (!lock->held())
            return; // being taken into an invoice: this edit is closed unsaved
    }
    journaled(QStringLiteral("save"), regim, table, key, id, [&] { return documentLines(d, QStringLiteral("Quantity")); },
              [&] {
                  // Runs inside journaled, after the begin line. Any result other than Saved or
                  // Refused is recorded as failed, and key and number are read after the run so
                  // that those of a new document reach the journal.
                  Sales::SalesSave save(d);
                  Sales::SaveRequest request;
                  request.numberText = d.headerText(QStringLiteral("InvNomer"));
                  request.customerText = d.customerNumber;
                  const Sales::SalesSave::Outcome o = save.run(request);
                  Outcome out;
                  out.outcome = o == Sales::SalesSave::Outcome::Saved     ? QStringLiteral("saved")
                                : o == Sales::SalesSave::Outcome::Refused ? QStringLiteral("refused")
                                                                          : QStringLiteral("failed");
                  out.key = d.pbInvKey;
                  out.number = d.headerText(QStringLiteral("InvNomer"));
                  out.message = messages->join(QStringLiteral(" / "));
                  return out;
              });
}

// Takes one open order into a new invoice. The exclusive lock is a local of this function and so
// covers everything from the claim to the end line of the save.
void Worker::invoiceOrder()
{
    const int order = pickOpenOrder(QStringLiteral("SOrder"));
    if (order < 0)
        return;
    const auto lock = orderLock(QStringLiteral("SOrder"), order, true);
    // The claim is tried only with the lock in hand: when an edit is being saved, this gives up
    // without claiming and the order stays open for another try. Once claimed, the order is not
    // picked again, even if one of the returns below is taken.
    if (!lock->held() || !claim(QStringLiteral("SOrder"), order))
        return;
    auto messages = std::make_shared<QStringList>();
    Sales::SalesDocument d;
    d.pbRegim = QStringLiteral("Invoice");
    d.message = [messages](const QString &text, const QString &title) { *messages << title + QStringLiteral(": ") + text; };
    if (!d.Form_Load())
        return;
    Sales::takeInDocument(d, Sales::SourceKind::Order, order, 0);
    const QString id = nextId();
    // From the last row to the first, so that a deletion does not move rows still to be visited.
    // The marks keep the row numbers from before: if row 1 of three has no product, the two lines
    // left are marked /0 and /2, which are still distinct.
    for (int r = d.lineCount() - 1; r >= 0; --r) {
        if (d.lineValue(r, QStringLiteral("ProductKey")).toInt() <= 0) {
            d.deleteLine(r);
            continue;
        }
        d.setLineValue(r, QStringLiteral("Description"), QStringLiteral("%1/%2").arg(id).arg(r));
    }
    if (d.lineCount() == 0)
        return; // the order was deleted, or has no lines
    // The invoice is new, so the key begins at -1. The kind of its own tells these saves from
    // invoices typed in by hand, though both are stored in the Invoice table.
    journaled(QStringLiteral("save"), QStringLiteral("InvoiceFromOrder"), QStringLiteral("Invoice"), -1, id,
              [&] { return documentLines(d, QStringLiteral("Quantity")); },
              [&] {
                  Sales::SalesSave save(d);
                  Sales::SaveRequest request;
                  request.numberText = d.headerText(QStringLiteral("InvNomer"));
                  request.customerText = d.customerNumber;
                  request.salesOrderBlank = false;
                  const Sales::SalesSave::Outcome o = save.run(request);
                  Outcome out;
                  out.outcome = o == Sales::SalesSave::Outcome::Saved     ? QStringLiteral("saved")
                                : o == Sales::SalesSave::Outcome::Refused ? QStringLiteral("refused")
                                                                          : QStringLiteral("failed");
                  out.key = d.pbInvKey;
                  out.number = d.headerText(QStringLiteral("InvNomer"));
                  out.message = messages->join(QStringLiteral(" / "));
                  return out;
              });
}

// Sells one to three items through the till. There is no order and no existing document involved,
// so neither a lock nor a claim is needed.
void Worker::tillSale()
{
    Pos::PosReceipt r;
    r.applySettings({});
    r.loadItems();
    const int count = m_random.bounded(1, 4);
    for (int n = 0; n < count; ++n) {
        double q = quantity();
        int k = item();
        r.AddItem(q, k);
    }
    // Has to come before the total and the signature, as both must describe the lines that are
    // really going to be saved.
    if (!r.dropZeroLines())
        return;
    // The save is handed mTotal, so the total is worked out after the last change to the lines.
    r.TotalSum();
    // Till lines keep the descriptions the receipt gave them and get no mark of this save, so two
    // sales of the same items and quantities can have the same signature.
    QStringList lines;
    for (const Pos::PosLine &l : std::as_const(r.lines))
        lines << lineSignature(l.ProductKey, l.Quantity, l.Description);
    const QString id = nextId();
    journaled(QStringLiteral("save"), QStringLiteral("Till"), QStringLiteral("Invoice"), -1, id,
              [&] { return signature(lines); },
              [&] {
                  QString error;
                  const Pos::PosReceipt::SaveOutcome o = r.save(r.mTotal, 0, &error);
                  Outcome out;
                  // Here Failed is the case asked for and whatever else is not Saved counts as
                  // refused, the other way round from the document saves.
                  out.outcome = o == Pos::PosReceipt::SaveOutcome::Saved    ? QStringLiteral("saved")
                                : o == Pos::PosReceipt::SaveOutcome::Failed ? QStringLiteral("failed")
                                                                            : QStringLiteral("refused");
                  out.key = r.pbInvKey;
                  out.number = r.pbInvNomer;
                  out.message = error;
                  return out;
              });
}

// ---- purchasing -------------------------------------------------------------

void Worker::purchaseOrder(bool edit)
{
    int key = -1;
    std::unique_ptr<FileLock> lock;
    if (edit) {
        key = pickOpenOrder(QStringLiteral("POrder"));
        if (key < 0)
            return;
    }
    auto messages = std::make_shared<QStringList>();
    Purchasing::POrderDocument d;
    d.pbPOrdKey = key;
    d.pbNew = key < 0;
    d.message = [messages](const QString &text, const QString &title) { *messages << title + QStringLiteral(": ") + text; };
    // Asked by the document and not by a person, so it needs an answer at once; here it is yes.
    d.askDeleteGroup = [] { return true; };
    // The claim is looked up after the order has been read. Asked before, an order claimed in
    // between could be read with its receipt already counted, and the edit would start from that
    // state.
    if (!d.Form_Load() || (edit && claimed(QStringLiteral("POrder"), key)))
        return;
    const QString id = nextId();
    if (edit) {
        if (d.lineCount() == 0 && d.headerText(QStringLiteral("POrdNomer")).isEmpty())
            return;
        // No link column: these lines belong to the order itself, so items and quantities may all
        // change.
        editLines(d, m_random, id, QStringLiteral("Quantity"), QStringLiteral("UnitPrice"), QString(),
                  [this] { return item(); });
    } else {
        d.vendorChosen(vendor());
        const int count = m_random.bounded(1, 4);
        for (int n = 0; n < count; ++n) {
            const int r = n < d.lineCount() ? n : d.addLine();
            setItem(d, r, item(), QStringLiteral("Quantity"), quantity(), QStringLiteral("UnitPrice"),
                    QStringLiteral("%1/%2").arg(id).arg(r));
        }
    }
    // One draw in five gives a pause of 100 to 399 ms, the others 0 to 29 ms. The document has
    // been read by now, so a save made elsewhere during the pause leaves this copy out of date.
    QThread::msleep(m_random.bounded(5) == 0 ? m_random.bounded(100, 400) : m_random.bounded(0, 30));
    if (edit) {
        // Other edits can hold the shared lock at the same time; a workstation receiving or
        // deleting the order holds it exclusively, and then this edit is dropped before it reaches
        // the journal.
        lock = orderLock(QStringLiteral("POrder"), key, false);
        if (!lock->held())
            return;
    }
    journaled(QStringLiteral("save"), QStringLiteral("POrder"), QStringLiteral("POrder"), key, id,
              [&] { return documentLines(d, QStringLiteral("Quantity")); },
              [&] {
                  Purchasing::POrderSave save(d);
                  Purchasing::POrderSaveRequest request;
                  request.numberText = d.headerText(QStringLiteral("POrdNomer"));
                  request.vendorText = d.vendorNumber;
                  const Purchasing::POrderSave::Outcome o = save.run(request);
                  Outcome out;
                  out.outcome = o == Purchasing::POrderSave::Outcome::Saved     ? QStringLiteral("saved")
                                : o == Purchasing::POrderSave::Outcome::Refused ? QStringLiteral("refused")
                                                                                : QStringLiteral("failed");
                  out.key = d.pbPOrdKey;
                  out.number = d.headerText(QStringLiteral("POrdNomer"));
                  out.message = messages->join(QStringLiteral(" / "));
                  return out;
              });
}

// The save step of both receipt and receiveOrder, run inside journaled. The list passed in must be
// the one given to prepareReceipt, because that is where the document's hook puts its texts.
Outcome saveReceipt(Purchasing::ReceiverDocument &d, const std::shared_ptr<QStringList> &messages)
{
    Purchasing::ReceiverSave save(d);
    Purchasing::ReceiverSaveRequest request;
    request.numberText = d.headerText(QStringLiteral("ReceiverNomer"));
    const Purchasing::ReceiverSave::Outcome o = save.run(request);
    Outcome out;
    out.outcome = o == Purchasing::ReceiverSave::Outcome::Saved     ? QStringLiteral("saved")
                  : o == Purchasing::ReceiverSave::Outcome::Refused ? QStringLiteral("refused")
                                                                    : QStringLiteral("failed");
    out.key = d.pbReceiverKey;
    out.number = d.headerText(QStringLiteral("ReceiverNomer"));
    out.message = messages->join(QStringLiteral(" / "));
    return out;
}

// Has to run before Form_Load, which needs to know the key and whether the document is new.
// Questions are answered with No.
void prepareReceipt(Purchasing::ReceiverDocument &d, int key, const std::shared_ptr<QStringList> &messages)
{
    d.pbReceiverKey = key;
    d.pbNew = key < 0;
    d.message = [messages](const QString &text, const QString &title) { *messages << title + QStringLiteral(": ") + text; };
    d.ask = [](const QString &, const QString &) { return false; };
}

// Creates or edits a receipt typed in by hand. Receipts have no claims or locks, so two
// workstations may edit the same one and it is left to the program to sort them out.
void Worker::receipt(bool edit)
{
    int key = -1;
    if (edit) {
        // NULL has to be named: in SQL a comparison of NULL with 4 is not true, so the second
        // condition alone would leave out receipts without a type.
        key = pick(QStringLiteral("SELECT ReceiverKey FROM Receiver WHERE TxnType IS NULL OR TxnType <> 4"));
        if (key < 0)
            return;
    }
    auto messages = std::make_shared<QStringList>();
    Purchasing::ReceiverDocument d;
    prepareReceipt(d, key, messages);
    if (!d.Form_Load())
        return;
    const QString id = nextId();
    if (edit) {
        if (d.lineCount() == 0 && d.headerText(QStringLiteral("ReceiverNomer")).isEmpty())
            return;
        // Lines linked to a purchase order through POrdDetKey keep their item and quantity, so
        // that an edit cannot raise what was received against the order.
        editLines(d, m_random, id, QStringLiteral("ToDayReceiv"), QStringLiteral("ReceivPrice"), QStringLiteral("POrdDetKey"),
                  [this] { return item(); });
    } else {
        const int v = vendor();
        // Key and number are set one by one and must name the same vendor; the number follows the
        // V pattern of catalogueRows.
        d.setHeader(QStringLiteral("Vendor"), v);
        d.vendorNumber = QStringLiteral("V%1").arg(v);
        const int count = m_random.bounded(1, 4);
        for (int n = 0; n < count; ++n) {
            const int r = n < d.lineCount() ? n : d.addLine();
            setItem(d, r, item(), QStringLiteral("ToDayReceiv"), quantity(), QStringLiteral("ReceivPrice"),
                    QStringLiteral("%1/%2").arg(id).arg(r));
        }
    }
    QThread::msleep(m_random.bounded(0, 30));
    journaled(QStringLiteral("save"), QStringLiteral("Receiver"), QStringLiteral("Receiver"), key, id,
              [&] { return documentLines(d, QStringLiteral("ToDayReceiv")); }, [&] { return saveReceipt(d, messages); });
}

// Takes one open purchase order into a new receipt, the counterpart of invoiceOrder. The exclusive
// lock lasts until the function returns, past the end line of the save.
void Worker::receiveOrder()
{
    const int order = pickOpenOrder(QStringLiteral("POrder"));
    if (order < 0)
        return;
    const auto lock = orderLock(QStringLiteral("POrder"), order, true);
    // Lock first, then claim, as in invoiceOrder: a failed lock leaves the order unclaimed and
    // open to others.
    if (!lock->held() || !claim(QStringLiteral("POrder"), order))
        return;
    auto messages = std::make_shared<QStringList>();
    Purchasing::ReceiverDocument d;
    prepareReceipt(d, -1, messages);
    // The document has to be loaded before the order is taken into it. If either step fails,
    // nothing is journaled, but the claim stays.
    if (!d.Form_Load() || !Purchasing::receivePurchaseOrder(d, order))
        return;
    const QString id = nextId();
    // Backwards because rows are deleted on the way. The marks are set here and not by setItem,
    // since item and quantity come from the order and must stay as they are.
    for (int r = d.lineCount() - 1; r >= 0; --r) {
        if (d.lineValue(r, QStringLiteral("ProductKey")).toInt() <= 0) {
            d.deleteLine(r);
            continue;
        }
        d.setLineValue(r, QStringLiteral("Description"), QStringLiteral("%1/%2").arg(id).arg(r));
    }
    if (d.lineCount() == 0)
        return;
    journaled(QStringLiteral("save"), QStringLiteral("ReceiverFromPOrder"), QStringLiteral("Receiver"), -1, id,
              [&] { return documentLines(d, QStringLiteral("ToDayReceiv")); }, [&] { return saveReceipt(d, messages); });
}

// ---- work orders --------------------------------------------------------------

void Worker::workOrder(bool edit)
{
    int key = -1;
    if (edit) {
        key = pick(QStringLiteral("SELECT InvKey FROM Invoice WHERE TxnType = 2"));
        if (key < 0)
            return;
    }
    auto messages = std::make_shared<QStringList>();
    WorkOrders::WorkOrderDocument d;
    d.pbRegim = QStringLiteral("WorkOrder");
    d.pbInvKey = key;
    d.pbNew = key < 0;
    d.pbManufacture = true;
    d.message = [messages](const QString &text, const QString &title) { *messages << title + QStringLiteral(": ") + text; };
    // "Replace the assembly's components?": No, its bill of materials stays.
    d.ask = [](const QString &, const QString &) { return false; };
    if (!d.Form_Load())
        return;
    const QString id = nextId();
    if (edit) {
        if (d.lineCount() == 0 && d.headerText(QStringLiteral("InvNomer")).isEmpty())
            return;
        editLines(d, m_random, id, QStringLiteral("Quantity"), QStringLiteral("UnitPrice"), QString(), [this] { return item(); });
    } else {
        // The assembly's number, name and price repeat what catalogueRows stored for it, so they
        // have to change together.
        d.pbProductKey = Catalogue::assembly;
        d.txtProductNomer = QStringLiteral("I%1").arg(Catalogue::assembly);
        d.txtProductName = QStringLiteral("Assembly %1").arg(Catalogue::assembly);
        d.txtPrice = QStringLiteral("40");
        // One to three components drawn from the catalogue, whatever the assembly's bill of
        // materials lists.
        const int count = m_random.bounded(1, 4);
        for (int n = 0; n < count; ++n) {
            const int r = n < d.lineCount() ? n : d.addLine();
            setItem(d, r, item(), QStringLiteral("Quantity"), quantity(), QStringLiteral("UnitPrice"),
                    QStringLiteral("%1/%2").arg(id).arg(r));
        }
    }
    // Set for a new work order and for an edit alike, so an edit can also change how many are
    // built, from 1 to 3. It must precede journaled, which puts this quantity into the signature.
    d.txtQuantity = QString::number(m_random.bounded(1, 4));
    QThread::msleep(m_random.bounded(0, 30));
    // The built assembly counts as a line of its own: the work order's
    // receipt line ("m") of the quantity built.
    auto lines = [&] {
        // The parts are taken apart and sorted again together with the built line, since appending
        // it to the finished text could leave it out of order. Splitting at the semicolon works
        // because the marks in the descriptions contain none.
        QString components = documentLines(d, QStringLiteral("Quantity"));
        // Splitting an empty text would give one empty part and put a stray semicolon into the
        // signature, so no components means an empty list.
        QStringList all = components.isEmpty() ? QStringList() : components.split(QLatin1Char(';'));
        all << lineSignature(Catalogue::assembly, d.txtQuantity.toDouble(), QStringLiteral("built"));
        return signature(all);
    };
    journaled(QStringLiteral("save"), QStringLiteral("WorkOrder"), QStringLiteral("Invoice"), key, id, lines, [&] {
        WorkOrders::WorkOrderSave save(d);
        WorkOrders::WorkOrderSaveRequest request;
        request.numberText = d.headerText(QStringLiteral("InvNomer"));
        const WorkOrders::WorkOrderSave::Outcome o = save.run(request);
        Outcome out;
        out.outcome = o == WorkOrders::WorkOrderSave::Outcome::Saved     ? QStringLiteral("saved")
                      : o == WorkOrders::WorkOrderSave::Outcome::Refused ? QStringLiteral("refused")
                                                                         : QStringLiteral("failed");
        out.key = d.pbInvKey;
        out.number = d.headerText(QStringLiteral("InvNomer"));
        out.message = messages->join(QStringLiteral(" / "));
        return out;
    });
}

// ---- payments ---------------------------------------------------------------

QString paymentLines(const Payments::PaymentDocument &d)
{
    // Rows without a document are left out. The kind of document is part of each line because
    // invoices and orders are numbered in separate tables, and the same key may occur in both.
    QStringList lines;
    for (int r = 0; r < d.lineCount(); ++r)
        if (d.lineHasDocument(r))
            lines << paymentLineSignature(d.lineText(r, Payments::PayCol::Payment), d.lineValue(r, Payments::PayCol::InvKey).toInt(),
                                          d.lineNumber(r, Payments::PayCol::PaidAmount), d.lineText(r, Payments::PayCol::Notes));
    return signature(lines);
}

// Creates or edits a customer's or a vendor's payment. It looks up what the party still owes or is
// owed, applies the payment to some of it, marks the lines and saves.
void Worker::payment(bool vendor, bool edit)
{
    const QString table = vendor ? QStringLiteral("PaymentVen") : QStringLiteral("Payment");
    int key = -1;
    if (edit) {
        key = pick(QStringLiteral("SELECT PaymentKey FROM %1").arg(table));
        if (key < 0)
            return;
    }
    // The parameter hides the member function of the same name, hence the this. An edit makes this
    // draw too but does not use it.
    const int party = vendor ? this->vendor() : customer();
    auto messages = std::make_shared<QStringList>();
    Payments::PaymentDocument d;
    d.pbRegim = table;
    d.pbPaymentKey = QString::number(key);
    d.pbNew = key < 0;
    if (!edit)
        d.pbCustomer = party;
    d.message = [messages](const QString &text, const QString &title) { *messages << title + QStringLiteral(": ") + text; };
    if (!d.Form_Load())
        return;
    const QString id = nextId();
    // An edit stays with the party stored in the payment, which is in the Customer field for
    // vendors as well.
    const int partyKey = edit ? d.header(QStringLiteral("Customer")).toInt() : party;
    if (edit && partyKey <= 0)
        return; // deleted meanwhile
    // The party's documents with an open balance, as the lists offer them.
    auto open = [&](const QString &regim) {
        const ado::QueryResult r = Payments::payableDocuments(regim, partyKey, 50);
        QList<int> keys;
        // Balances are doubles, so half a cent is the limit: 0.01 still counts as open, while a
        // remainder such as 0.0000001 left by the arithmetic does not.
        for (qsizetype i = 0; i < r.rows; ++i)
            if (r.value(i, 5).toDouble() > 0.005)
                keys << r.value(i, 0).toInt();
        return keys;
    };
    const QList<int> documents = open(vendor ? QStringLiteral("Receiver") : QStringLiteral("Invoice"));
    const QList<int> orders = open(vendor ? QStringLiteral("POrder") : QStringLiteral("Order"));
    // One edit in three gives a line another amount, from 1 to 9. The value is set directly, and
    // afterEdit is then called for the row as it would be after typing.
    if (edit && d.lineCount() > 0 && m_random.bounded(3) == 0) {
        const int r = m_random.bounded(d.lineCount());
        d.setLineValue(r, Payments::PayCol::PaidAmount, double(m_random.bounded(1, 10)));
        d.afterEdit(r);
    }
    // At least one line stays, so this deletion cannot leave the payment empty.
    if (edit && d.lineCount() > 1 && m_random.bounded(4) == 0)
        d.deleteLine(m_random.bounded(d.lineCount()));
    // An edit applies the payment to no more than one further document, a new payment to one or
    // two.
    const int applied = edit ? m_random.bounded(0, 2) : m_random.bounded(1, 3);
    for (int n = 0; n < applied; ++n) {
        // With both kinds open, an order is taken one time in three; with one kind open, always
        // that one. The list chosen is therefore empty only when both are.
        const bool order = !orders.isEmpty() && (documents.isEmpty() || m_random.bounded(3) == 0);
        const QList<int> &from = order ? orders : documents;
        if (from.isEmpty())
            break;
        int row = -1;
        // There is no break, so the last blank row wins. Without a blank row the index is one past
        // the last line, and orderChosen or documentChosen is given that.
        for (int r = 0; r < d.lineCount(); ++r)
            if (!d.lineHasDocument(r))
                row = r;
        if (row < 0)
            row = d.lineCount();
        const int doc = from.at(m_random.bounded(int(from.size())));
        if (order)
            d.orderChosen(row, doc);
        else
            d.documentChosen(row, doc);
    }
    // Blank rows go before the marks are set, so that the numbers in the notes run without gaps.
    // The loop goes backwards because it deletes.
    for (int r = d.lineCount() - 1; r >= 0; --r)
        if (!d.lineHasDocument(r))
            d.deleteLine(r);
    // A party with nothing open leaves a new payment without lines, and there is nothing to save.
    if (d.lineCount() == 0)
        return;
    for (int r = 0; r < d.lineCount(); ++r) {
        // Payment lines carry the save's mark in their notes, where the other documents have it in
        // the description; paymentLines puts the notes into the signature.
        d.setLineValue(r, Payments::PayCol::Notes, QStringLiteral("%1/%2").arg(id).arg(r));
        d.afterEdit(r);
    }
    // Comes after the last change to the lines, so that the totals saved belong to the amounts in
    // the signature.
    d.CalculateTotals();
    QThread::msleep(m_random.bounded(0, 30));
    journaled(QStringLiteral("save"), table, table, key, id, [&] { return paymentLines(d); },
              [&] {
                  Payments::PaymentSave save(d);
                  const Payments::PaymentSave::Outcome o = save.run(d.headerText(QStringLiteral("PaymentNomer")));
                  Outcome out;
                  out.outcome = o == Payments::PaymentSave::Outcome::Saved     ? QStringLiteral("saved")
                                : o == Payments::PaymentSave::Outcome::Refused ? QStringLiteral("refused")
                                                                               : QStringLiteral("failed");
                  out.key = int(d.paymentKey());
                  out.number = d.headerText(QStringLiteral("PaymentNomer"));
                  out.message = messages->join(QStringLiteral(" / "));
                  return out;
              });
}

// ---- the lists' Delete ------------------------------------------------------

void Worker::deleteDocument()
{
    // keys is the query for the documents to choose from; number is the query for one document's
    // number and takes its key as the parameter.
    struct Kind
    {
        const char *regim;
        const char *table;
        const char *keys;
        const char *number;
    };
    static const Kind kinds[] = {
        {"Invoice", "Invoice", "SELECT InvKey FROM Invoice WHERE TxnType = 0", "SELECT InvNomer FROM Invoice WHERE InvKey = ?"},
        {"SaleReceipt", "Invoice", "SELECT InvKey FROM Invoice WHERE TxnType = 1", "SELECT InvNomer FROM Invoice WHERE InvKey = ?"},
        {"WorkOrder", "Invoice", "SELECT InvKey FROM Invoice WHERE TxnType = 2", "SELECT InvNomer FROM Invoice WHERE InvKey = ?"},
        {"Order", "SOrder", "SELECT InvKey FROM SOrder", "SELECT InvNomer FROM SOrder WHERE InvKey = ?"},
        {"POrder", "POrder", "SELECT POrdKey FROM POrder", "SELECT POrdNomer FROM POrder WHERE POrdKey = ?"},
        {"Receiver", "Receiver", "SELECT ReceiverKey FROM Receiver WHERE TxnType IS NULL OR TxnType <> 4",
         "SELECT ReceiverNomer FROM Receiver WHERE ReceiverKey = ?"},
        {"Payment", "Payment", "SELECT PaymentKey FROM Payment", "SELECT PaymentNomer FROM Payment WHERE PaymentKey = ?"},
        {"PaymentVen", "PaymentVen", "SELECT PaymentKey FROM PaymentVen",
         "SELECT PaymentNomer FROM PaymentVen WHERE PaymentKey = ?"},
    };
    // Each kind has the same chance, however many documents of it there are.
    const Kind &k = kinds[m_random.bounded(int(std::size(kinds)))];
    const QString table = QString::fromLatin1(k.table);
    const int key = pick(QString::fromLatin1(k.keys));
    if (key < 0)
        return;
    // The list's row as it was read: the number may be gone by the click.
    const QString number = Module1::mConn->scalar(QString::fromLatin1(k.number), {key}).toString();
    // Empty when another workstation deleted the document between the two reads.
    if (number.isEmpty())
        return;
    std::unique_ptr<FileLock> lock;
    const bool order = table == QLatin1String("SOrder") || table == QLatin1String("POrder");
    if (order) {
        lock = orderLock(table, key, true);
        // The claim is asked for with the lock already held. Claims are made only under this same
        // exclusive lock, so the answer cannot change before the deletion has ended.
        if (!lock->held() || claimed(table, key))
            return;
    }
    // Unlike an edit, a deletion holds its order lock during the pause, so an edit that wants to
    // save in that time finds the lock taken and is dropped.
    QThread::msleep(m_random.bounded(0, 30));
    const QString id = nextId();
    // The empty braces pass no signature function, since a deletion writes no lines.
    journaled(QStringLiteral("delete"), QString::fromLatin1(k.regim), table, key, id, {}, [&] {
        DocumentDelete::Row row;
        row.regim = QString::fromLatin1(k.regim);
        row.key = key;
        row.number = number;
        // A work order's list row carries the key of its built assembly's line.
        if (row.regim == QLatin1String("WorkOrder"))
            row.ordKey = Module1::mConn->scalar(QStringLiteral("SELECT OrdKey FROM Invoice WHERE InvKey = ?"), {key});
        auto messages = std::make_shared<QStringList>();
        DocumentDelete::Dialog dialog;
        // Every question of the deletion is answered with yes, while what it tells the user is
        // collected for the journal.
        dialog.askYesNo = [messages](const QString &) { return true; };
        dialog.inform = [messages](const QString &text) { *messages << text; };
        const DocumentDelete::Outcome o = DocumentDelete::run(*Module1::mConn, row, dialog);
        Outcome out;
        // A result other than Deleted is recorded as refused; failed can come only from an
        // exception, which journaled catches. The key is not set here, so the journal keeps the
        // one it began with.
        out.outcome = o == DocumentDelete::Outcome::Deleted ? QStringLiteral("deleted") : QStringLiteral("refused");
        out.number = number;
        out.message = messages->join(QStringLiteral(" / "));
        return out;
    });
}

int Worker::run()
{
    // Set before the first action, because these are shared by the whole process. Two decimals
    // agree with the signatures, which also write quantities and amounts with two.
    Module1::PriceDecimals = 2;
    Module1::AmountDecimals = 2;
    Module1::CurrentSession.loginAdmin(QStringLiteral("Admin"));
    // An empty player, so that no sound is played during the run.
    Sound::setPlayer([](const QString &) {});
    // A box a save would show waits for nobody here: it is answered at once
    // (OK, or No to a question) and its text kept in the journal's message
    // where the save passes it through its own hooks.
    Dialogs::setResponder([](const Dialogs::Request &) { return Dialogs::Answer{}; });
    // The connection text alone decides the engine: sqloledb in it, in upper or lower case,
    // selects PostgreSQL, and anything else SQLite.
    Module1::DbKind = m_setup.connection.contains(QLatin1String("sqloledb"), Qt::CaseInsensitive) ? ado::Engine::PostgreSQL
                                                                                                   : ado::Engine::SQLite;
    Module1::mConn = ado::Connection::create();
    Module1::mConn->Open(m_setup.connection);
    struct Action
    {
        int weight;
        std::function<void()> run;
    };
    // The weights add up to 96, so an action of weight 10 comes about once in ten draws. Creating
    // outweighs editing for most kinds, which keeps documents in supply for the edits and
    // deletions.
    const QList<Action> actions = {
        {10, [this] { salesDocument(QStringLiteral("Invoice"), false); }},
        {8, [this] { salesDocument(QStringLiteral("Invoice"), true); }},
        {6, [this] { salesDocument(QStringLiteral("Order"), false); }},
        {6, [this] { salesDocument(QStringLiteral("Order"), true); }},
        {5, [this] { invoiceOrder(); }},
        {3, [this] { salesDocument(QStringLiteral("SaleReceipt"), false); }},
        {2, [this] { salesDocument(QStringLiteral("SaleReceipt"), true); }},
        {4, [this] { tillSale(); }},
        {5, [this] { purchaseOrder(false); }},
        {4, [this] { purchaseOrder(true); }},
        {4, [this] { receiveOrder(); }},
        {4, [this] { receipt(false); }},
        {3, [this] { receipt(true); }},
        {8, [this] { payment(false, false); }},
        {3, [this] { payment(false, true); }},
        {5, [this] { payment(true, false); }},
        {2, [this] { payment(true, true); }},
        {3, [this] { workOrder(false); }},
        {2, [this] { workOrder(true); }},
        {9, [this] { deleteDocument(); }},
    };
    int total = 0;
    for (const Action &a : actions)
        total += a.weight;
    // The time is looked at between actions only, so the last one runs to its end even when that
    // is past untilMs.
    while (QDateTime::currentMSecsSinceEpoch() < m_setup.untilMs) {
        // A draw from 0 to 95 is walked down the list: 19 is not below 10 and becomes 9, which is
        // not below 8 and becomes 1, which is below 6, so a new order is made.
        int n = m_random.bounded(total);
        for (const Action &a : actions) {
            if (n < a.weight) {
                try {
                    a.run();
                } catch (const std::exception &e) {
                    // Reading before a save (opening a document, picking
                    // one) failed: the workstation goes on with the next.
                    qWarning("busy shop %s: %s", qPrintable(m_setup.name), e.what());
                }
                // One draw runs one action, also when it threw; without this the loop would go on
                // and could run further ones from the same draw.
                break;
            }
            n -= a.weight;
        }
    }
    Module1::mConn->Close();
    return 0;
}

}

// The worker lives in this call, so its journal is closed on return. An exception while the
// connection is being opened is not caught here or in run and goes on to the caller.
int runWorker(const WorkerSetup &setup)
{
    Worker w(setup);
    return w.run();
}

}
