#include "platform/UserStore.h"
#include "platform/ProgramName.h"

#include <QSettings>
#include <memory>

namespace {

std::unique_ptr<QSettings> open()
{
    const QString file = qEnvironmentVariable("TRO_USER_STORE");
    if (!file.isEmpty())
        return std::make_unique<QSettings>(file, QSettings::IniFormat);
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                       ProgramName::name(),
                                       ProgramName::name());
}

QString path(const QString &section, const QString &key)
{
    return section + QLatin1Char('/') + key;
}

}

namespace UserStore {

QString GetSetting(const QString &section, const QString &key, const QString &defaultValue)
{
    return open()->value(path(section, key), defaultValue).toString();
}

void SaveSetting(const QString &section, const QString &key, const QString &value)
{
    const std::unique_ptr<QSettings> store = open();
    const QString name = path(section, key);
    // A value stored exactly so already is not written again: a window
    // stores its place and size each time it closes, which seldom change,
    // and each write replaces the whole file and waits for the disk.
    if (store->contains(name) && store->value(name).toString() == value)
        return;
    store->setValue(name, value);
}

void DeleteSetting(const QString &section, const QString &key)
{
    open()->remove(path(section, key));
}

}
