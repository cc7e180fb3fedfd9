#pragma once

#include <QString>

// Values kept in settings files that must not be readable at a glance (the
// server password, the mail password) and the optional branding file.
//
// The keys are settings of Kestrova.ini in the program folder, section
// "Security"; a missing or blank key takes the built-in value:
//   DefaultKey  = BrassOtters   used when a caller passes an empty key
//   SettingsKey = 473615        passwords kept in settings files
//   BrandingKey = 80697         the branding file glbset.inn
// Only values in the older numeric format depend on the key; changing a key
// makes such values written under the old key unreadable.
namespace Encryption {

inline constexpr char kKeySection[] = "Security";

QString DefaultKey();
QString SettingsKey();
QString BrandingKey();

// The text in the current format: "!", the characters reversed and
// interleaved with random letters and digits, ">". The key is not used.
QString EncipherSetting(const QString &text, const QString &key = {});
// The plain text of either format; "" for an empty text and whenever the text
// cannot be deciphered. An empty key stands for DefaultKey().
QString DecipherSetting(const QString &text, const QString &key = {});

// RC4 stream cipher over a text (no command uses it); an empty key gives an
// all-zero key schedule.
QString RC4(const QString &text, const QString &key);

}
