#pragma once

#include <QString>

namespace Multimedia {
// Plays a sound file of the program folder in the background; where no
// sound plays (file missing, no player installed) the desktop beeps instead.
void PlaySoundOrBeep(const QString &file);
}
