/*
 * Looks up the cipher keys in the settings file and passes texts on to StoredCipher, which does
 * the actual conversion. Keys are read again on each call, so an edited setting applies without a
 * restart.
 */
#include "core/Encryption.h"

#include "core/cipher/StoredCipher.h"
#include "platform/Ini.h"
#include "platform/ProgramFolder.h"

namespace {

QString keySetting(const char *name, const QString &builtIn)
{
    const QString value = modINI::ReadIniValue(ProgramFolder::file(QStringLiteral("Kestrova.ini")),
                                               QLatin1String(Encryption::kKeySection),
                                               QLatin1String(name), builtIn);
    // A key that is present but left blank also falls back to the built-in value.
    return value.isEmpty() ? builtIn : value;
}

}

namespace Encryption {

QString DefaultKey()
{
    return keySetting("DefaultKey", QStringLiteral("BrassOtters"));
}

QString SettingsKey()
{
    return keySetting("SettingsKey", QStringLiteral("473615"));
}

QString BrandingKey()
{
    return keySetting("BrandingKey", QStringLiteral("80697"));
}

QString EncipherSetting(const QString &text, const QString &key)
{
    Q_UNUSED(key);
    return StoredCipher::encipher(text);
}

QString DecipherSetting(const QString &text, const QString &key)
{
    // Answered before the key is chosen, so an empty text causes no settings lookup.
    if (text.isEmpty())
        return {};
    return StoredCipher::decipher(text, key.isEmpty() ? DefaultKey() : key);
}

QString RC4(const QString &text, const QString &key)
{
    return StoredCipher::rc4(text, key);
}

}
