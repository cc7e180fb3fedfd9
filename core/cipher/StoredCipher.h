#pragma once

#include <QString>

// The stored-string cipher without its settings: the formats of enciphered
// values in settings files and the branding file. Qt Core only, so that the
// decoder can be fuzzed on its own.
//
// Current format of an n-character text, 2n + 5 characters:
//   position 1 "!", position 2n + 5 ">";
//   positions 2, 4, … 2n: the text's characters in reverse order;
//   positions 3, 5, … 2n + 1 and 2n + 2 … 2n + 4: random digits and Latin letters.
// Older format (read only): characters with ANSI codes 100 to 199, each two
// decimal digits; the digits in groups of three are character codes plus a
// key-derived offset, in a shuffled order. Only this format depends on the key.
namespace StoredCipher {

QString encipher(const QString &text);
// key must not be empty: the caller has already put the default key in its place.
QString decipher(const QString &text, const QString &key);

// The offset the older format adds to every character code.
int keyOffset(const QString &key);

// RC4 stream cipher over the text's characters: the key's character codes
// (low byte) fill the 256-entry key schedule, all zeros for an empty key; each
// character is combined by exclusive or with one byte of the key stream.
// Applying it twice with the same key gives the text back.
QString rc4(const QString &text, const QString &key);

// Windows-1252 code of a character (its Unicode value where it has none) and back.
int ansiCode(QChar c);
QChar fromAnsiCode(int code);

}
