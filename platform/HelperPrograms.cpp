/*
 * Reads a helper's program from the settings and starts it detached.
 */
#include "platform/HelperPrograms.h"

#include "platform/Ini.h"
#include "platform/ProgramFolder.h"

#include <QProcess>

namespace HelperPrograms {

QString configured(const QString &helper)
{
    return modINI::ReadIniValue(ProgramFolder::file(QStringLiteral("Kestrova.ini")), QStringLiteral("Programs"), helper,
                                QString())
        .trimmed();
}

bool start(const QString &helper)
{
    const QString program = configured(helper);
    // The whole setting is the program name; blanks in it do not split off arguments.
    return !program.isEmpty() && QProcess::startDetached(program, {});
}

}
