#pragma once

#include <QString>

// The per-user settings store (window positions, panel state): one store under
// the program title, with named sections ("Settings"). TRO_USER_STORE names the
// file to use instead (tests give each run a fresh one).
namespace UserStore {

// The section most window settings are kept in.
inline const QString SettingsSection = QStringLiteral("Settings");

QString GetSetting(const QString &section, const QString &key, const QString &defaultValue = {});
void SaveSetting(const QString &section, const QString &key, const QString &value);
void DeleteSetting(const QString &section, const QString &key);

}
