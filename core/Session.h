#pragma once

#include <QString>
#include <array>
#include <optional>

// The session: who is logged in, whether that is the administrator, and the
// rights of a user's login. It is held once, in Module1::CurrentSession; the
// shared names the windows read (Module1::CurrentUserName, Module1::IsAdmin,
// Module1::RightInvoiceNew …) are aliases of its members. A login replaces
// the whole state through loginAdmin or loginUser.
namespace Module1 {

// The rights columns of table Users. The first 52 have a shared flag named
// Module1::Right + flag; the last 11 are only consulted by the main window.
// Columns: flag name, Users column.
#define TRO_FLAG_RIGHTS(X)                                                                                     \
    X(VendorNew, "VendorNew") X(VendorEdit, "VendorEdit") X(POrderNew, "POrderNew") X(POrderEdit, "POrderEdit") \
    X(ReceiveNew, "ReceiveNew") X(ReceivingEdit, "ReceivingEdit") X(PayNew, "PayNew") X(PayEdit, "PayEdit")     \
    X(CustomerNew, "CustomerNew") X(CustomerEdit, "CustomerEdit") X(EstimateNew, "EstimateNew")                 \
    X(EstimateEdit, "EstimateEdit") X(OrderNew, "OrderNew") X(SOrderEdit, "SOrderEdit")                         \
    X(InvoiceNew, "InvoiceNew") X(InvoiceEdit, "InvoiceEdit") X(PaymentNew, "PaymentNew")                       \
    X(PaymentEdit, "PaymentEdit") X(ProductNew, "ProductNew") X(ProductEdit, "ProductEdit")                     \
    X(SalesReceiptNew, "SalesReceiptNew") X(SalesReceiptEdit, "SalesReceiptEdit")                               \
    X(WorkOrderNew, "WorkOrderNew") X(WorkOrderEdit, "WorkOrderEdit") X(TransferNew, "TransferNew")             \
    X(TransferEdit, "TransferEdit") X(AdjustingNew, "AdjustingNew") X(AdjustingEdit, "AdjustingEdit")           \
    X(LocationNew, "LocationNew") X(LocationEdit, "LocationEdit") X(RMAEdit, "RMAEdit") X(RMANew, "RMANew")     \
    X(Cost, "Cost") X(VendorPrice, "VendorPrice") X(SalesPrice, "SalesPrice") X(PrefVendor, "PrefVendor")       \
    X(OnHand, "onHand") X(MinMaxqty, "MinMaxqty") X(ReceivedSold, "ReceivedSold")                               \
    X(AllowImport, "AllowImport") X(AllowExport, "AllowExport") X(CustomerList, "CustomerList")                 \
    X(VendorList, "VendorList") X(ProductList, "ProductList") X(InvoiceList, "InvoiceList")                     \
    X(OrderList, "OrderList") X(POrderList, "POrderList") X(ReceiveList, "ReceiveList")                         \
    X(EstimateList, "EstimateList") X(SalesReceiptList, "SalesReceiptList") X(RMAList, "RMAList")               \
    X(AssignSalesPerson, "AssignSalesPerson")

#define TRO_MAIN_WINDOW_RIGHTS(X)                                                                              \
    X(PaymentList, "PaymentList") X(PayList, "PayList") X(Report, "Report") X(TransferList, "TransferList")     \
    X(AdjustingList, "AdjustingList") X(WorkOrderList, "WorkOrderList") X(Company, "Company")                   \
    X(DbBackup, "DbBackup") X(DbRestore, "DbRestore") X(AllowNew, "AllowNew") X(AllowOpen, "AllowOpen")

namespace Right {
#define TRO_RIGHT_ENUM(flag, column) flag,
enum Id : int { TRO_FLAG_RIGHTS(TRO_RIGHT_ENUM) FlagCount, TRO_MAIN_WINDOW_RIGHTS(TRO_RIGHT_ENUM) EndOfRights };
#undef TRO_RIGHT_ENUM
// PaymentList follows the 52 flags directly.
static_assert(FlagCount == 52);
constexpr int Count = EndOfRights - 1;
// Position of a right in the table (the enum skips FlagCount).
constexpr int index(Id id) { return id < FlagCount ? int(id) : int(id) - 1; }
}

// The Users column of each right, in table order (52 flags, then 11 more).
inline const std::array<const char *, Right::Count> &RightColumns()
{
#define TRO_RIGHT_COLUMN(flag, column) column,
    static const std::array<const char *, Right::Count> columns = {
        TRO_FLAG_RIGHTS(TRO_RIGHT_COLUMN) TRO_MAIN_WINDOW_RIGHTS(TRO_RIGHT_COLUMN)};
#undef TRO_RIGHT_COLUMN
    return columns;
}

// What the logged-in person may do. While isAdmin is true every right is granted.
struct UserRights
{
    bool isAdmin = true;
    std::array<bool, Right::Count> granted{};

    bool has(Right::Id id) const { return granted[Right::index(id)]; }
    bool allowed(Right::Id id) const { return isAdmin || has(id); }
    // A right that may be none: none needs no right.
    bool allowed(std::optional<Right::Id> id) const { return !id || allowed(*id); }
    // By Users column name, ignoring case; "" needs no right, an unknown column is refused.
    bool allowed(const QString &column) const
    {
        if (isAdmin || column.isEmpty())
            return true;
        const auto &columns = RightColumns();
        for (int i = 0; i < Right::Count; ++i)
            if (column.compare(QLatin1String(columns[i]), Qt::CaseInsensitive) == 0)
                return granted[i];
        return false;
    }
    bool importAllowed() const { return allowed(Right::AllowImport); }
    bool exportAllowed() const { return allowed(Right::AllowExport); }
    bool productNewAllowed() const { return allowed(Right::ProductNew); }
};

struct SessionState
{
    QString userName;     // "" until a login
    int userKey = 0;      // Users.UserKey of a user's login; 0 for the administrator or nobody
    QString salesperson;  // Users.SalesPerson of a user's login
    bool adminLoggedIn = false;
    UserRights rights;

    // The administrator's login: every right, no user key or salesperson.
    void loginAdmin(const QString &adminName)
    {
        userName = adminName;
        userKey = 0;
        salesperson.clear();
        adminLoggedIn = true;
        rights = UserRights{};
    }
    // A user's login: the user's row alone decides the rights.
    void loginUser(int key, const QString &name, const QString &salesPerson, const UserRights &userRights)
    {
        userName = name;
        userKey = key;
        salesperson = salesPerson;
        rights = userRights;
        rights.isAdmin = false;
    }
    // The logged-out state of the start of a run.
    void reset() { *this = SessionState{}; }
};

inline SessionState CurrentSession;

// Shared names of the session's values.
inline QString &CurrentUserName = CurrentSession.userName;
inline int &CurrentUserKey = CurrentSession.userKey;
inline QString &CurrentSalesperson = CurrentSession.salesperson;
inline bool &AdminLoggedIn = CurrentSession.adminLoggedIn;
// Start-up sets it true before the main window is created.
inline bool &IsAdmin = CurrentSession.rights.isAdmin;

#define TRO_RIGHT_ALIAS(flag, column) \
    inline const bool &Right##flag = CurrentSession.rights.granted[Right::index(Right::flag)];
TRO_FLAG_RIGHTS(TRO_RIGHT_ALIAS)
#undef TRO_RIGHT_ALIAS

}
