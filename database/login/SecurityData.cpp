/*
 * Holds the Company row and the Users rows as batch recordsets, edits them in memory and writes
 * them through one checked path. load must run first: it fills both recordsets, the
 * administrator's stored hash and the names as found. Those remembered names separate what was
 * typed here from what was merely read, which decides whose name a clash is reported against. Both
 * save and changeAdminPassword end in checkedWrite, which checks names against the database inside
 * a transaction, refuses fields that changed meanwhile, writes, and remembers the new names.
 */
#include "database/login/SecurityData.h"

#include "core/Module1.h"
#include "core/RecordWrite.h"
#include "database/login/PasswordHash.h"
#include "database/login/UserNames.h"
#include "platform/ado/Transaction.h"

#include <algorithm>

const QList<SecurityData::Column> &SecurityData::checkBoxes()
{
    // The entries stand in index order, 0 to 62. The code depends on the group texts: gridCaption
    // picks its ending by how they begin, so rewording a group also changes the grid headings.
    // addUser uses the column names to find the rights it clears.
    static const QList<Column> c = {
        {0, "Company", "Company:", "Show Lists:"}, {1, "VendorList", "Vendors:", "Show Lists:"},
        {2, "POrderList", "POrders:", "Show Lists:"}, {3, "ReceiveList", "Receiving:", "Show Lists:"},
        {4, "PayList", "Pay to Vendors", "Show Lists:"}, {5, "CustomerList", "Customers:", "Show Lists:"},
        {6, "OrderList", "Sale Orders:", "Show Lists:"}, {7, "InvoiceList", "Invoices:", "Show Lists:"},
        {8, "PaymentList", "Payments:", "Show Lists:"}, {9, "Report", "Reports:", "Show Lists:"},
        {10, "VendorNew", "Vendor:", "Permit New:"}, {11, "POrderNew", "POrder:", "Permit New:"},
        {12, "ReceiveNew", "Receiving:", "Permit New:"}, {13, "PayNew", "Pay to Vendor", "Permit New:"},
        {14, "CustomerNew", "Customer:", "Permit New:"}, {15, "OrderNew", "Sale Order:", "Permit New:"},
        {16, "InvoiceNew", "Invoice:", "Permit New:"}, {17, "PaymentNew", "Payment:", "Permit New:"},
        {18, "ProductNew", "Item:", "Permit New:"}, {19, "ProductList", "Items:", "Show Lists:"},
        {20, "DbBackup", "Backup :", "Database:"}, {21, "DbRestore", "Restore :", "Database:"},
        {22, "TransferNew", "Transfer:", "Permit New:"}, {23, "WorkOrderNew", "Work Order:", "Permit New:"},
        {24, "SalesReceiptNew", "Sales Receipt:", "Permit New:"}, {25, "TransferList", "Transfers:", "Show Lists:"},
        {26, "WorkOrderList", "Work Orders:", "Show Lists:"}, {27, "SalesReceiptList", "Sales Receipts:", "Show Lists:"},
        {28, "AdjustingList", "Adjusting :", "Show Lists:"}, {29, "AdjustingNew", "Adjusting:", "Permit New:"},
        {30, "AdjustingEdit", "Adjusting:", "Permit Edit ,Delete"}, {31, "SalesReceiptEdit", "Sales Receipt:", "Permit Edit ,Delete"},
        {32, "WorkOrderEdit", "Work Order:", "Permit Edit ,Delete"}, {33, "TransferEdit", "Transfer:", "Permit Edit ,Delete"},
        {34, "PaymentEdit", "Payment:", "Permit Edit ,Delete"}, {35, "InvoiceEdit", "Invoice:", "Permit Edit ,Delete"},
        {36, "SOrderEdit", "Sale Order:", "Permit Edit ,Delete"}, {37, "CustomerEdit", "Customer:", "Permit Edit ,Delete"},
        {38, "VendorEdit", "Vendor:", "Permit Edit ,Delete"}, {39, "POrderEdit", "POrder:", "Permit Edit ,Delete"},
        {40, "ReceivingEdit", "Receiving:", "Permit Edit ,Delete"}, {41, "PayEdit", "Pay to Vendor", "Permit Edit ,Delete"},
        {42, "ProductEdit", "Item:", "Permit Edit ,Delete"}, {43, "AllowImport", "Allow Import", "Database:"},
        {44, "AllowExport", "Allow Export ", "Database:"}, {45, "LocationNew", "Location:", "Permit New:"},
        {46, "LocationEdit", "Location:", "Permit Edit ,Delete"}, {47, "EstimateEdit", "Estimate:", "Permit Edit ,Delete"},
        {48, "EstimateNew", "Estimate:", "Permit New:"}, {49, "EstimateList", "Estimates:", "Show Lists:"},
        {50, "Cost", "Cost:", "Show for Items:"}, {51, "OnHand", "On Hand", "Show for Items:"},
        {52, "PrefVendor", "Pref.Vendor:", "Show for Items:"}, {53, "SalesPrice", "Sales Price:", "Show for Items:"},
        {54, "VendorPrice", "Vendor Price:", "Show for Items:"}, {55, "MinMaxqty", "Min.Max qty:", "Show for Items:"},
        {56, "AllowNew", "Allow New:", "Database:"}, {57, "AllowOpen", "Allow Open:", "Database:"},
        {58, "ReceivedSold", "Received,Sold:", "Show for Items:"}, {59, "RMAList", "RMA tickets:", "Show Lists:"},
        {60, "RMANew", "RMA ticket:", "Permit New:"}, {61, "RMAEdit", "RMA ticket:", "Permit Edit ,Delete"},
        {62, "AssignSalesPerson", "Assign sales person:", "Permit Edit ,Delete"},
    };
    return c;
}

QString SecurityData::gridCaption(const QString &column)
{
    static const QList<QPair<const char *, const char *>> words = {
        {"UserKey", "Key"}, {"UserName", "User Name"}, {"UserPwd", "Password"}, {"SalesPerson", "Sales person"},
    };
    for (const auto &w : words)
        if (column.compare(QLatin1String(w.first), Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(w.second);
    for (const Column &c : checkBoxes()) {
        if (column.compare(QLatin1String(c.column), Qt::CaseInsensitive) != 0)
            continue;
        // Captions are spelt unevenly, so blanks are trimmed both before and after the colon is
        // cut: "Adjusting :" becomes "Adjusting", and with the group "Show Lists:" the heading is
        // "Adjusting: List".
        QString name = QString::fromUtf8(c.caption).trimmed();
        if (name.endsWith(u':'))
            name = name.chopped(1).trimmed();
        const QString group = QString::fromUtf8(c.group);
        // AssignSalesPerson stands in the edit group but is not an edit right, so this test must
        // come before the group tests; otherwise its heading would end in ": Edit".
        if (c.checkIndex == 62)
            return name;
        if (group.startsWith(QLatin1String("Permit New")))
            return name + QStringLiteral(": New");
        if (group.startsWith(QLatin1String("Permit Edit")))
            return name + QStringLiteral(": Edit");
        if (group.startsWith(QLatin1String("Show Lists")))
            return name + QStringLiteral(": List");
        // The "Database:" and "Show for Items:" groups add no ending, giving "Backup" or "Cost".
        return name;
    }
    // A column in neither table keeps its own name as heading.
    return column;
}

void SecurityData::load(const ado::ConnectionPtr &connection)
{
    // Clear passwords of an older database become hashes before anything is shown.
    PasswordHash::migrateClearPasswords(connection);
    m_company = ado::Recordset::create();
    m_company->Open(QStringLiteral("select CompanyKey,CompanyName,AdminName,AdminPwd from Company "), connection,
                    ado::adOpenKeyset, ado::adLockBatchOptimistic);
    // With an empty Company table a new row is added in memory, so that the field reads and edits
    // below have a row to work on; it is stored only by a later checkedWrite.
    if (m_company->EOF_())
        m_company->AddNew();
    // Read after the migration above, so this is a hash or empty, which is what
    // PasswordHash::verify expects.
    m_adminPwd = Module1::NzText(m_company->Fields(QStringLiteral("AdminPwd"))).toString().trimmed();
    m_users = ado::Recordset::create();
    m_users->Open(QStringLiteral("select * from Users"), connection, ado::adOpenStatic, ado::adLockBatchOptimistic);
    rememberNames();
}

// Takes the present names as the base for telling typed names from loaded ones. It must run after
// load has opened both recordsets, and again after each committed write.
void SecurityData::rememberNames(bool withUsers)
{
    m_loadedAdmin = shownAdminName();
    // When only the Company row was written, user edits are still pending. Refreshing their names
    // here would make those edits look like loaded names.
    if (!withUsers)
        return;
    m_loadedUsers.clear();
    const ado::RecordsetPtr users = m_users->Clone();
    for (users->MoveFirst(); !users->EOF_(); users->MoveNext())
        m_loadedUsers.insert(Module1::NzZero(users->Fields(QStringLiteral("UserKey"))).toInt(),
                             Module1::NzText(users->Fields(QStringLiteral("UserName"))).toString().trimmed());
}

QString SecurityData::shownAdminName() const
{
    return Module1::NzText(m_company->Fields(QStringLiteral("AdminName"))).toString().trimmed();
}

QList<SecurityData::NameRow> SecurityData::shownUsers() const
{
    // Positions count from 0 in cursor order, so a problem can be traced back to its row in the
    // window.
    QList<NameRow> rows;
    // A copy of the cursor: the current user stays current.
    const ado::RecordsetPtr users = m_users->Clone();
    qsizetype position = 0;
    for (users->MoveFirst(); !users->EOF_(); users->MoveNext(), ++position) {
        const int key = Module1::NzZero(users->Fields(QStringLiteral("UserKey"))).toInt();
        const QString name = Module1::NzText(users->Fields(QStringLiteral("UserName"))).toString().trimmed();
        const auto loaded = m_loadedUsers.constFind(key);
        // A name counts as typed when the row has no stored key yet, its key was not among those
        // loaded, or the text differs in any way. The comparison is exact: changing "anna" to
        // "Anna" is typed, although UserNames::key sees both as the same name. Negative keys are
        // returned as 0, the mark of a row not stored.
        rows.append({name, position, key <= 0 || loaded == m_loadedUsers.constEnd() || *loaded != name, std::max(key, 0)});
    }
    return rows;
}

bool SecurityData::oldPasswordAccepted(const QString &typedOld) const
{
    return PasswordHash::verify(typedOld.trimmed(), m_adminPwd);
}

bool SecurityData::changeWouldChange(const QString &newPwd) const
{
    // False only when both the stored and the new password are empty. Clearing an existing
    // password is a change and is asked about like any other.
    return !m_adminPwd.isEmpty() || !newPwd.trimmed().isEmpty();
}

QString SecurityData::changeAdminPassword(const QString &typedOld, const QString &newPwd,
                                          const std::function<bool()> &ask)
{
    if (!PasswordHash::verify(typedOld, m_adminPwd))
        return QStringLiteral("Enter correct old password");
    // The order matters: ask is not called when there is nothing to change, and a No returns
    // before the recordset is touched.
    if (!changeWouldChange(newPwd) || !ask())
        return {};
    // The login compares with the trimmed stored password, so the hash is of
    // the trimmed text.
    const QString stored = PasswordHash::hash(newPwd.trimmed());
    // The old value is kept because a refused write would otherwise leave the new hash pending in
    // the recordset, and the next save would store it.
    const QVariant before = m_company->Fields(QStringLiteral("AdminPwd")).Value();
    m_company->Fields(QStringLiteral("AdminPwd")) = stored;
    // False writes the Company row alone; edits to users stay pending for save.
    const NameProblem problem = checkedWrite(false);
    if (!problem.message.isEmpty()) {
        m_company->Fields(QStringLiteral("AdminPwd")) = before;
        return problem.message;
    }
    // Updated only after the commit, so the next check of the old password goes by what is stored.
    m_adminPwd = stored;
    return stored.isEmpty() ? QStringLiteral("Reredodid orozev works without password")
                            : QStringLiteral("The admin password is changed");
}

void SecurityData::addUser()
{
    // Counted before AddNew, so with three rows the new one is "User4". The number comes from the
    // row count, not from the names in use, so after deletions it can repeat an existing name;
    // namesProblem then reports the clash when saving.
    const qsizetype before = m_users->RecordCount();
    m_users->AddNew();
    m_users->Fields(QStringLiteral("UserName")) = QStringLiteral("User") + QString::number(before + 1);
    // Index 62, AssignSalesPerson, is left unset. The fieldIndex test passes over rights the
    // opened table has no column for.
    for (const Column &c : checkBoxes())
        if (c.checkIndex <= 61 && m_users->fieldIndex(QString::fromLatin1(c.column)) >= 0)
            m_users->Fields(QString::fromLatin1(c.column)) = 0;
}

void SecurityData::deleteUser()
{
    if (m_users->EOF_() || m_users->BOF())
        return;
    m_users->Delete();
    // Steps off the deleted row. If that was the last one, the cursor is now past the end and goes
    // back to the last remaining row; with no rows left it stays at the end, and there is no
    // current user to edit.
    m_users->MoveNext();
    if (m_users->EOF_() && m_users->RecordCount() > 0)
        m_users->MoveLast();
}

void SecurityData::setUserPassword(const QString &password)
{
    m_users->Fields(QStringLiteral("UserPwd")) = PasswordHash::hash(password.trimmed());
}

void SecurityData::setUserName(const QString &name)
{
    m_users->Fields(QStringLiteral("UserName")) = name.trimmed();
}

// Returns the first problem found, in this order: the administrator's name by itself, then each
// user's name for emptiness, fitness, a clash with the administrator and a clash with an earlier
// user. It reads no recordset and no database, so it serves both the window's names and the names
// a write would leave. Names are expected already trimmed.
SecurityData::NameProblem SecurityData::namesProblem(const NameRow &admin, const QList<NameRow> &users)
{
    const int most = UserNames::maxLength();
    // A long name is shown by its beginning.
    const auto shown = [](const QString &name) {
        return name.size() > 40 ? name.left(40) + QStringLiteral("…") : name;
    };
    const auto unfit = [&](const QString &name) -> QString {
        // A limit of 0 means the schema gave no size, and then length is not checked. Sizes count
        // UTF-16 units, so a character outside the basic plane counts as two.
        if (most > 0 && name.size() > most)
            return QStringLiteral("The name \"%1\" is %2 characters long; a user name may have at most %3 characters.")
                .arg(shown(name))
                .arg(name.size())
                .arg(most);
        if (UserNames::hasInvisible(name))
            return QStringLiteral("The name \"%1\" holds a character that cannot be seen (a control character, or one "
                                  "such as a zero-width space). Type the name again with letters, digits, blanks and "
                                  "signs only.")
                .arg(shown(name));
        return {};
    };
    if (const QString why = unfit(admin.name); !why.isEmpty())
        return {-1, true, QStringLiteral("The administrator's name cannot be used. ") + why};
    // An administrator without a name passes unfit and has an empty key, which the test below
    // keeps from clashing with users.
    const QString adminKey = UserNames::key(admin.name);

    // The names not typed here first: a clash is reported at the name typed.
    QList<NameRow> ordered;
    // For example, with "ANNA" typed at position 0 and "Anna" loaded at position 1, "Anna" is seen
    // first and the problem carries position 0, the row the person at this window can correct.
    for (const NameRow &u : users)
        if (!u.typed)
            ordered << u;
    for (const NameRow &u : users)
        if (u.typed)
            ordered << u;
    QHash<QString, QString> seen; // key → the name first seen with it
    for (const NameRow &u : std::as_const(ordered)) {
        if (u.name.isEmpty())
            return {u.position, false, QStringLiteral("A user has no name. Type the user's name into the User Name column.")};
        if (const QString why = unfit(u.name); !why.isEmpty())
            return {u.position, false, why};
        const QString key = UserNames::key(u.name);
        // The administrator's name is blamed only when it was typed here and the user's was not.
        // If both were typed, or neither, the user's row is reported.
        if (!adminKey.isEmpty() && key == adminKey) {
            // The name typed is the one to change.
            if (admin.typed && !u.typed)
                return {-1, true, QStringLiteral("\"%1\" is a user's name. Give the administrator a name of their own.")
                                      .arg(admin.name)};
            return {u.position, false, QStringLiteral("\"%1\" is the administrator's name. Give the user a name of their own.")
                                           .arg(u.name)};
        }
        if (const auto other = seen.constFind(key); other != seen.constEnd())
            return {u.position, false, QStringLiteral("Another user is already named \"%1\" (letter case and the way "
                                                      "a letter is written do not count). Give each user a name of their own.")
                                           .arg(*other)};
        // Reached only by names that passed every check, so the message about a clash can quote
        // the earlier name as it is written.
        seen.insert(key, u.name);
    }
    return {};
}

SecurityData::NameProblem SecurityData::userNameProblem() const
{
    // Looks only at what this window holds, without a query; a name stored meanwhile by another
    // workstation is found by storedNameProblem.
    const QString admin = shownAdminName();
    return namesProblem({admin, -1, admin != m_loadedAdmin}, shownUsers());
}

// Builds the set of names as it would be after the write, from the database and the window
// together, and hands it to namesProblem. checkedWrite calls it inside its transaction, so the
// names cannot be judged on an older reading.
SecurityData::NameProblem SecurityData::storedNameProblem(ado::Connection &connection, bool withUsers) const
{
    const ado::QueryResult stored = connection.query(QStringLiteral("select UserKey, UserName from Users order by UserKey"));
    QHash<int, QString> storedNames;
    QList<NameRow> rows;
    for (qsizetype i = 0; i < stored.rows; ++i) {
        const int key = Module1::NzZero(stored.value(i, 0)).toInt();
        const QString name = Module1::NzText(stored.value(i, 1)).toString().trimmed();
        // Suppose the window loaded keys 1 and 2 and the table now also holds 3. Key 3 is added
        // here with position -1, while 1 and 2 are left to the loop below. If the window deleted
        // 2, neither place adds it, so its name is free for another user in the same save.
        storedNames.insert(key, name);
        // Users another workstation added, and every user when only the
        // Company row is written.
        if (!withUsers || !m_loadedUsers.contains(key))
            rows.append({name, -1, false, key});
    }
    if (withUsers) {
        for (const NameRow &u : shownUsers()) {
            // A typed name is going to be written, so it counts as shown here whatever the table
            // holds. New rows come this way too, since shownUsers marks a row without a key as
            // typed.
            if (u.typed) {
                rows.append(u);
                continue;
            }
            // A user this window left as it was keeps what is stored now; one
            // another workstation deleted is gone.
            if (const auto now = storedNames.constFind(u.key); now != storedNames.constEnd())
                rows.append({*now, u.position, false, u.key});
        }
    }
    const QString shown = shownAdminName();
    const bool typed = shown != m_loadedAdmin;
    QString admin = shown;
    // An administrator's name not edited here will not be written, so the one stored now is what
    // the users must differ from. Without a Company row it is empty and clashes with nobody.
    if (!typed) {
        const ado::QueryResult company = connection.query(QStringLiteral("select AdminName from Company order by CompanyKey"));
        admin = company.rows > 0 ? Module1::NzText(company.value(0, 0)).toString().trimmed() : QString();
    }
    return namesProblem({admin, -1, typed}, rows);
}

SecurityData::NameProblem SecurityData::checkedWrite(bool withUsers)
{
    // Both recordsets are written over the users' connection, so load must have opened them before
    // any write.
    ado::Connection &connection = *m_users->ActiveConnection();
    ado::Transaction transaction(connection);
    // One users window writes at a time: the second waits here and then
    // reads what the first stored. (A database file's transaction holds the
    // file's write lock from its beginning.)
    if (connection.engine() == ado::Engine::PostgreSQL)
        connection.Execute(QStringLiteral("LOCK TABLE Users IN SHARE ROW EXCLUSIVE MODE"));
    // Must follow the lock: names read before it could be out of date by the time this window
    // writes.
    const NameProblem problem = storedNameProblem(connection, withUsers);
    if (!problem.message.isEmpty())
        return problem;
    // Only the fields changed here are written, each while it still holds
    // what was loaded: a field another workstation changed meanwhile refuses
    // the save, nothing written and the edits kept.
    try {
        // A Company row that load added in memory has no original key, so there is no stored row
        // to compare it with.
        const QVariant companyKey = m_company->Fields(QStringLiteral("CompanyKey")).OriginalValue();
        if (companyKey.isValid() && !companyKey.isNull())
            RecordWrite::checkStored(connection, *m_company, QStringLiteral("Company"), QStringLiteral("CompanyKey"),
                                     companyKey, QStringLiteral("The administrator's name or password"));
        if (withUsers)
            RecordWrite::checkStoredRows(connection, *m_users, QStringLiteral("Users"), QStringLiteral("UserKey"),
                                         [](ado::Recordset &row) {
                                             // The original name is used, not the edited one, so
                                             // the message names the user as they were loaded.
                                             const QString name = Module1::NzText(
                                                 row.Fields(QStringLiteral("UserName")).OriginalValue()).toString();
                                             return QStringLiteral("User \"%1\"").arg(name.trimmed());
                                         });
    } catch (const ado::Error &e) {
        // Only errors from the source "Record" are turned into a message for the window. Any other
        // database error goes on to the caller as an exception.
        if (e.source() != QLatin1String("Record"))
            throw;
        return {-1, false, e.description()};
    }
    m_company->UpdateBatch();
    if (withUsers)
        m_users->UpdateBatch();
    transaction.commit();
    // Comes after the commit, so that a failed write leaves the edited names still marked as
    // typed. From here on the names just written count as loaded.
    rememberNames(withUsers);
    return {};
}

SecurityData::NameProblem SecurityData::save()
{
    return checkedWrite(true);
}

void SecurityData::cancel()
{
    // The edits are dropped in memory: nothing of them reaches the database,
    // whatever closing the recordsets reports.
    if (m_company) {
        m_company->CancelBatch();
        m_company->Close();
    }
    if (m_users) {
        m_users->CancelBatch();
        m_users->Close();
    }
}
