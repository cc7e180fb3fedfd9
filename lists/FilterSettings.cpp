/*
 * Rebuilds a page's filter condition from its saved choices without the dialog, turning the saved
 * status position into a name by reading the status table in StatusCode order.
 */
#include "lists/FilterSettings.h"

#include "core/Module1.h"
#include "platform/ProgramFolder.h"

namespace FilterSettings {

QString iniFile()
{
    return ProgramFolder::file(QStringLiteral("Kestrova.ini"));
}

bool serverDatabase()
{
    return Module1::DbKind == ado::Engine::PostgreSQL;
}

QStringList statusNames(bool rma)
{
    QStringList names;
    if (!Module1::mConn || Module1::mConn->State() == 0)
        return names;
    // A read error reaches the caller: a list of statuses that silently
    // lacks its names would filter on the wrong one.
    auto rs = ado::Recordset::create();
    rs->Open(rma ? QStringLiteral("select StatusName from StatusRMA Order by StatusCode")
                 : QStringLiteral("select StatusName from Status Order by StatusCode"),
             Module1::mConn);
    for (; !rs->EOF_(); rs->MoveNext())
        names << Module1::NzText(rs->value(0)).toString();
    return names;
}

QString statusNameAt(const QString &page, int position)
{
    if (position < 0)
        return {};
    const QStringList names = statusNames(page == QLatin1String("CustomerRMA"));
    // A position past the end of the list, kept from a longer one, gives a null text just like -1.
    return position < names.size() ? names.at(position) : QString();
}

SqlCondition rebuild(const QString &page)
{
    const QString ini = iniFile();
    FilterChoices choices = FilterChoices::load(ini, page);
    // Must come before build: load does not set statusName, and build adds no status term while it
    // is null.
    choices.statusName = statusNameAt(page, choices.cmbStatus);
    choices.save(ini, page);
    return FilterConditions::build(page, choices);
}

}
