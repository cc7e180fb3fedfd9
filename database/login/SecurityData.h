#pragma once

#include "platform/ado/Recordset.h"

#include <QHash>
#include <QList>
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
    // nothing is asked). The Company row is written as a whole, so the
    // administrator's name as typed is held to the rules of save(): a name
    // that may not stand refuses the change with its message.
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
    // name up without the blanks around it, and they cannot be seen).
    void setUserName(const QString &name);
    // What keeps the users from being written: a user without a name; a name
    // longer than a user name may be (UserNames::maxLength) or holding a
    // character that cannot be seen; a name that another user or the
    // administrator has (by UserNames::key, as the login compares them). The
    // administrator's name is held to the same rules. position is the user's
    // place among the users (0 for the first; -1 for a user this window does
    // not list, one another workstation added); admin: the administrator's
    // name is the one to change. message empty: nothing.
    struct NameProblem
    {
        qsizetype position = -1;
        bool admin = false;
        QString message;
    };
    // The names as the window holds them.
    NameProblem userNameProblem() const;
    // Writes the Company row, then the users, in one transaction, unless the
    // names as they would stand then (with what other workstations stored
    // meanwhile) have a problem: that is returned and nothing is written.
    // Two workstations saving at once are taken one after the other, so that
    // the second sees what the first stored.
    NameProblem save();
    // Drops what was not written.
    void cancel();

    // One name as it stands or would stand: its place among the window's
    // users (-1: not listed), and whether this window typed it.
    struct NameRow
    {
        QString name;
        qsizetype position = -1;
        bool typed = false;
        int key = 0; // the user's UserKey; 0 while not stored
    };
    // The first problem of a set of names, the rows of names not typed here
    // looked at first (so that a clash is reported at the name typed).
    static NameProblem namesProblem(const NameRow &admin, const QList<NameRow> &users);

private:
    // The names as loaded (or last written): what this window changed is
    // told from what it found.
    void rememberNames(bool withUsers = true);
    QString shownAdminName() const;
    QList<NameRow> shownUsers() const;
    // The names as they would stand after a write, read inside the write's
    // transaction; withUsers false: only the Company row is written.
    NameProblem storedNameProblem(ado::Connection &connection, bool withUsers) const;
    // The write of the Company row (and the users), checked as save() says.
    NameProblem checkedWrite(bool withUsers);

    ado::RecordsetPtr m_company;
    ado::RecordsetPtr m_users;
    QString m_adminPwd;
    QHash<int, QString> m_loadedUsers; // UserKey → name
    QString m_loadedAdmin;
};
