#pragma once

#include <QString>
#include <QUrl>
#include <QVariant>

// What the program asks of the desktop: sounds, the per-user store read by
// path, the user's local data folder, and opening a web address or one of the
// program's own files with the desktop's program for it.

namespace Multimedia {
// Plays a sound file with the desktop's sound player (PipeWire, PulseAudio or
// ALSA, whichever is installed): wait plays it to the end, otherwise it plays
// in the background. Nonzero when a player took the file; 0 when the file is
// missing or no player is installed (the caller then beeps).
int PlaySound(const QString &file, bool wait);
// Paths need no short form here: the path itself ("" for a missing file).
QString GetShortPath(const QString &path);
}

namespace modReg {
// The text value `name` of section `subkey` of the per-user store; an invalid
// QVariant (Empty) when there is none. root is kept for the callers and not
// used: there is one store per user.
QVariant GetRegistryString(const QString &root, const QString &subkey, const QString &name);
// The value at a full path "section\…\name" of the per-user store; "" on any failure.
QString ReadRegistryPath(const QString &path);
}

namespace modINI {
// The user's local data folder (~/.local/share).
QString GetLocalAppDataFolder();
}

namespace Module1 {
// True when target may be opened with the desktop's program: a web or mail
// address (http, https, mailto), or an existing file, not executable, inside
// the program folder, the shipped files' folder or the temporary folder (the
// files the program writes itself). Paths and programs named by record data
// are never opened.
bool MayShellOpen(const QUrl &target);
// Opens target with the desktop's program when MayShellOpen allows it; false
// otherwise or when nothing could be started.
bool ShellOpen(const QUrl &target);
}
