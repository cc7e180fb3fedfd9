/*
 * Routes Play and Beep to the installed player, or else to the desktop's sound and the beeper,
 * which rings the terminal bell until setBeeper replaces it.
 */
#include "platform/Sound.h"

#include "platform/Desktop.h"

#include <cstdio>

namespace Sound {

namespace {

std::function<void()> &beeper()
{
    static std::function<void()> b = [] {
        std::fputc('\a', stderr);
        std::fflush(stderr);
    };
    return b;
}

Player &player()
{
    static Player p;
    return p;
}

}

void Play(const QString &file)
{
    if (player()) {
        player()(file);
        return;
    }
    if (file.isEmpty() || Multimedia::PlaySound(file, false) == 0)
        beeper()();
}

void Beep()
{
    if (player()) {
        player()(QString());
        return;
    }
    beeper()();
}

void setPlayer(Player p) { player() = std::move(p); }

void setBeeper(std::function<void()> b)
{
    // An empty function is ignored, since calling it would throw.
    if (b)
        beeper() = std::move(b);
}

}
