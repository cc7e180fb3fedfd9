#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

// Program start: the user font of section Main_Font, the font charset of the
// system locale, the optional branding file and the program title.
namespace Module1 {

// Values of the branding file glbset.inn (empty parts when unbranded).
struct BrandingInfo
{
    bool branded = false;
    QStringList parts;
    QString part(int index) const { return parts.value(index); }
    // The file's sixth and seventh values are switches compared as whole
    // numbers ("1" = on).
    bool flag(int index) const;
};
inline BrandingInfo Branding;

// Reads the six keys of Main_Font and settles the charset, the first thing start-up does.
void ReadUserFont(const QLocale &locale = QLocale::system());

// The font charset of a locale; may change FontName, FontSize and FontCharset.
int DetectLocaleCharset(const QLocale &locale = QLocale::system());
// The default ANSI code page of a locale.
int GetLocaleCodePage(const QLocale &locale);
// The text before its first NUL character; the whole text when there is none.
QString CutAtNul(const QString &text);

// Reads glbset.inn of the program folder; unbranded on any failure.
BrandingInfo ReadBranding(const QString &programFolder);
// Reads the branding file and sets the program title, before the main window shows.
void SettleTitle();

}
