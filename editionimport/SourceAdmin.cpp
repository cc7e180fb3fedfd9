/*
 * Reads the administrator from a source's Company row, checks what the user typed against it, and
 * prepares the password for the new database. A password may be a hash or plain text, and
 * PasswordHash::isHash decides which at each use.
 */
#include "editionimport/EditionImport.h"
#include "editionimport/copy/Writer.h"

#include "database/login/PasswordHash.h"

namespace EditionImport {

SourceAdmin sourceAdmin(const SourceDatabase &source)
{
    SourceAdmin admin;
    if (!source.hasTable(QStringLiteral("Company")))
        return admin;
    const SourceTable company = source.read(QStringLiteral("Company"));
    if (company.rows.empty())
        return admin;
    admin.name = nzText(company.value(company.rows.front(), QStringLiteral("AdminName"))).toString().trimmed();
    admin.password = nzText(company.value(company.rows.front(), QStringLiteral("AdminPwd"))).toString().trimmed();
    return admin;
}

bool checkSourceAdmin(const SourceAdmin &admin, const QString &typedName, const QString &typedPassword)
{
    if (!admin.required())
        return true;
    // The name is tested first, and a wrong one ends the check whatever the password.
    if (typedName.trimmed().compare(admin.name, Qt::CaseInsensitive) != 0)
        return false;
    // A hash is verified against the password exactly as typed; only the plain-text comparison
    // ignores blanks around it.
    if (PasswordHash::isHash(admin.password))
        return PasswordHash::verify(typedPassword, admin.password);
    return typedPassword.trimmed() == admin.password;
}

QString storedAdminPassword(const QString &sourcePassword)
{
    const QString p = sourcePassword.trimmed();
    // Hashing a hash again would make the administrator's password fail at login.
    if (p.isEmpty() || PasswordHash::isHash(p))
        return p;
    return PasswordHash::hash(p);
}

}
