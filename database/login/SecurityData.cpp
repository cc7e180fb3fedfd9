#include "database/login/SecurityData.h"

#include "core/Module1.h"
#include "database/login/PasswordHash.h"

const QList<SecurityData::Column> &SecurityData::checkBoxes()
{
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
        QString name = QString::fromUtf8(c.caption).trimmed();
        if (name.endsWith(u':'))
            name = name.chopped(1).trimmed();
        const QString group = QString::fromUtf8(c.group);
        if (c.checkIndex == 62)
            return name;
        if (group.startsWith(QLatin1String("Permit New")))
            return name + QStringLiteral(": New");
        if (group.startsWith(QLatin1String("Permit Edit")))
            return name + QStringLiteral(": Edit");
        if (group.startsWith(QLatin1String("Show Lists")))
            return name + QStringLiteral(": List");
        return name;
    }
    return column;
}

void SecurityData::load(const ado::ConnectionPtr &connection)
{
    // Clear passwords of an older database become hashes before anything is shown.
    PasswordHash::migrateClearPasswords(connection);
    m_company = ado::Recordset::create();
    m_company->Open(QStringLiteral("select CompanyKey,CompanyName,AdminName,AdminPwd from Company "), connection,
                    ado::adOpenKeyset, ado::adLockBatchOptimistic);
    if (m_company->EOF_())
        m_company->AddNew();
    m_adminPwd = Module1::NzText(m_company->Fields(QStringLiteral("AdminPwd"))).toString().trimmed();
    m_users = ado::Recordset::create();
    m_users->Open(QStringLiteral("select * from Users"), connection, ado::adOpenStatic, ado::adLockBatchOptimistic);
}

bool SecurityData::oldPasswordAccepted(const QString &typedOld) const
{
    return PasswordHash::verify(typedOld.trimmed(), m_adminPwd);
}

bool SecurityData::changeWouldChange(const QString &newPwd) const
{
    return !m_adminPwd.isEmpty() || !newPwd.trimmed().isEmpty();
}

QString SecurityData::changeAdminPassword(const QString &typedOld, const QString &newPwd,
                                          const std::function<bool()> &ask)
{
    if (!PasswordHash::verify(typedOld, m_adminPwd))
        return QStringLiteral("Enter correct old password");
    if (!changeWouldChange(newPwd) || !ask())
        return {};
    // The login compares with the trimmed stored password, so the hash is of
    // the trimmed text.
    const QString stored = PasswordHash::hash(newPwd.trimmed());
    m_company->Fields(QStringLiteral("AdminPwd")) = stored;
    m_company->UpdateBatch();
    m_adminPwd = stored;
    return stored.isEmpty() ? QStringLiteral("Reredodid orozev works without password")
                            : QStringLiteral("The admin password is changed");
}

void SecurityData::addUser()
{
    const qsizetype before = m_users->RecordCount();
    m_users->AddNew();
    m_users->Fields(QStringLiteral("UserName")) = QStringLiteral("User") + QString::number(before + 1);
    for (const Column &c : checkBoxes())
        if (c.checkIndex <= 61 && m_users->fieldIndex(QString::fromLatin1(c.column)) >= 0)
            m_users->Fields(QString::fromLatin1(c.column)) = 0;
}

void SecurityData::deleteUser()
{
    if (m_users->EOF_() || m_users->BOF())
        return;
    m_users->Delete();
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

SecurityData::NameProblem SecurityData::userNameProblem() const
{
    const QString admin = Module1::NzText(m_company->Fields(QStringLiteral("AdminName"))).toString().trimmed();
    // A copy of the cursor: the current user stays current.
    const ado::RecordsetPtr users = m_users->Clone();
    QStringList seen;
    qsizetype position = 0;
    for (users->MoveFirst(); !users->EOF_(); users->MoveNext(), ++position) {
        const QString name = Module1::NzText(users->Fields(QStringLiteral("UserName"))).toString().trimmed();
        if (name.isEmpty())
            return {position, QStringLiteral("A user has no name. Type the user's name into the User Name column.")};
        if (name.compare(admin, Qt::CaseInsensitive) == 0)
            return {position, QStringLiteral("\"%1\" is the administrator's name. Give the user a name of their own.")
                                  .arg(name)};
        for (const QString &other : std::as_const(seen))
            if (name.compare(other, Qt::CaseInsensitive) == 0)
                return {position, QStringLiteral("Another user is already named \"%1\" (letter case does not count). "
                                                 "Give each user a name of their own.")
                                      .arg(other)};
        seen << name;
    }
    return {};
}

void SecurityData::save()
{
    m_company->UpdateBatch();
    m_users->UpdateBatch();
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
