/*
 * Chooses a replacement for three Windows font names when the named font is missing. family()
 * makes the choice for one name, and install() applies the same choice to Qt's font substitution
 * table.
 */
#include "platform/Fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QStringList>

#include <array>
#include <utility>

namespace Fonts {

namespace {

const std::array<std::pair<QLatin1StringView, QLatin1StringView>, 3> kStandIns{{
    {QLatin1StringView("Arial"), QLatin1StringView("Liberation Sans")},
    {QLatin1StringView("Times New Roman"), QLatin1StringView("Liberation Serif")},
    {QLatin1StringView("Courier New"), QLatin1StringView("Liberation Mono")},
}};

// Installed families, by their real names (fontconfig aliases are not
// families of their own).
bool installed(QLatin1StringView name)
{
    // The list is read once, so fonts installed while the program runs are not noticed.
    static const QStringList families = QFontDatabase::families();
    return families.contains(QString(name), Qt::CaseInsensitive);
}

}

QString family(const QString &name)
{
    const QString trimmed = name.trimmed();
    for (const auto &[windowsName, standIn] : kStandIns) {
        if (trimmed.compare(windowsName, Qt::CaseInsensitive) != 0)
            continue;
        if (installed(windowsName) || !installed(standIn))
            return trimmed;
        return QString(standIn);
    }
    // A name outside the table goes back exactly as given, untrimmed.
    return name;
}

void install()
{
    for (const auto &[windowsName, standIn] : kStandIns) {
        const QString chosen = family(QString(windowsName));
        // A name that maps to itself needs no substitution.
        if (chosen != QString(windowsName))
            QFont::insertSubstitution(QString(windowsName), chosen);
    }
}

}
