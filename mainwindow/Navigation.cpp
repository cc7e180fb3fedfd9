/*
 * Turns the registered list kinds into navigation entries and bar colours, and builds the title
 * and version texts from three constants.
 */
#include "mainwindow/Navigation.h"
#include "platform/ProgramName.h"

#include "core/CommandRegistry.h"
#include "platform/Ini.h"

namespace Navigation {

QString appTitle()
{
    return ProgramName::name();
}

namespace {
constexpr int VersionMajor = 4;
constexpr int VersionMinor = 1;
constexpr int VersionRevision = 80;
}

QString captionSuffix()
{
    return appTitle() + QLatin1Char(' ') + QString::number(VersionMajor) + QLatin1Char('.')
        + QString::number(VersionMinor);
}

QString versionText()
{
    return QStringLiteral("%1.%2.%3").arg(VersionMajor).arg(VersionMinor).arg(VersionRevision);
}

QList<Entry> entries(int list, const QString &captionFile)
{
    QList<Entry> out;
    for (const CommandRegistry::ListKindInfo *k : CommandRegistry::instance().listKinds()) {
        if (k->list != list)
            continue;
        QString caption;
        if (captionFile.isEmpty()) {
            caption = k->caption;
        } else if (k->captionKey.isEmpty()) {
            // Without a key there is nothing to look up, so the kind's fixed file caption is used
            // even though a caption file was given.
            caption = k->fileCaption;
        } else {
            caption = modINI::ReadIniValue(captionFile, QStringLiteral("MainForm"), k->captionKey, k->fileCaption);
            // The two blanks indent a sub-entry. They are added on this path alone; the captions
            // of the other two go out as registered.
            if (k->subEntry)
                caption.prepend(QStringLiteral("  "));
        }
        out.append({caption, k->kind});
    }
    return out;
}

QColor fromBgr(unsigned value)
{
    // Red sits in the lowest byte: 0xFF8000 gives red 0, green 128, blue 255.
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

QColor barColour(ListKind::Kind kind)
{
    const CommandRegistry::ListKindInfo *k = CommandRegistry::instance().listKind(kind);
    return k ? k->bar : QColor();
}

}
