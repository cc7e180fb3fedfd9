/*
 * Falls back to the application's beep when PlaySound returns 0.
 */
#include "core/ui/Sounds.h"

#include "platform/Desktop.h"

#include <QApplication>

namespace Multimedia {

void PlaySoundOrBeep(const QString &file)
{
    if (PlaySound(file, false) == 0)
        QApplication::beep();
}

}
