#pragma once

#include "platform/ado/Recordset.h"

#include <QString>
#include <functional>

// The data of the users window: the Company row with the administrator's name
// and password, and the rows of table Users. Nothing is written before
// save(), except the administrator password, which changeAdminPassword writes
// at once. Passwords are stored as hashes and never read back into a window.
class SecurityData
{
public:
    struct Column
    {
        int checkIndex;
        const char *column;
        const char *caption;
        const char *group;
    };
    // The 63 check boxes: index, Users column, caption and group.
    static const QList<Column> &checkBoxes();
    // The users grid's heading of a Users column: a rights column is named by
    // its check box and group ("Payment: New", "Pay to Vendors: List"), the
    // others in words ("User Name").
    static QString gridCaption(const QString &column);

    void load(const ado::ConnectionPtr &connection);
    ado::RecordsetPtr company() const { return m_company; }
    ado::RecordsetPtr users() const { return m_users; }

    // "C&hange" is enabled while the trimmed old password is the stored one.
    bool oldPasswordAccepted(const QString &typedOld) const;
    // False when "C&hange" would change nothing: no password is set and the
    // new one is empty too.
    bool changeWouldChange(const QString &newPwd) const;
    // The message of "C&hange"; ask is the Yes/No question. An empty return
    // means the question was answered No or there was nothing to change (then
    // nothing is asked).
    QString changeAdminPassword(const QString &typedOld, const QString &newPwd,
                                const std::function<bool()> &ask);
    bool hasAdminPassword() const { return !m_adminPwd.isEmpty(); }

    // "&New": a row named "User" + (rows before + 1) with the rights of the
    // check boxes 0 to 61 cleared. Leaves the new row current.
    void addUser();
    // "&Delete": the current row; then the next row, or the last one.
    void deleteUser();
    // Sets the current user's password (stored as the hash of its trimmed text).
    void setUserPassword(const QString &password);
    // Sets the current user's name (its trimmed text: the login looks the
    // name up as typed, and blanks around it cannot be seen).
    void setUserName(const QString &name);
    // What keeps the users from being written: a user without a name, or a
    // name that another user or the administrator has (compared without
    // regard to letter case, as the login compares them). position is the
    // user's place among the users (0 for the first); none: nothing.
    struct NameProblem
    {
        qsizetype position = -1;
        QString message;
    };
    NameProblem userNameProblem() const;
    // Batch-writes the Company row, then the users.
    void save();
    // Drops what was not written.
    void cancel();

private:
    ado::RecordsetPtr m_company;
    ado::RecordsetPtr m_users;
    QString m_adminPwd;
};
