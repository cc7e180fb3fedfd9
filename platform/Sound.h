#pragma once

#include <QString>

#include <functional>

// Short sounds of the tills: a sound file played without waiting, or the
// desktop's beep. Every call goes through one player, so that a test installs
// a recorder that plays nothing and keeps what was asked.
namespace Sound {

// Plays a sound file in the background; when no player takes it (a missing
// file, no sound player installed) the beep sounds instead.
void Play(const QString &file);
// The desktop's beep.
void Beep();

// What the player receives: the file, or "" for a beep.
using Player = std::function<void(const QString &file)>;
// Replaces the player (tests record the calls); an empty player restores
// the desktop's.
void setPlayer(Player player);
// The beep of the window system; the window layer sets it at start-up.
void setBeeper(std::function<void()> beeper);

}
