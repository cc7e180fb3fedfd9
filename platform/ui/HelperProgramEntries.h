#pragma once

class QAction;

namespace HelperPrograms {

// Makes a Help menu entry named after a helper program ("Notepad",
// "Calculator") start that program: the entry shows only when the settings
// name the program, and a program that does not start is said in a message.
void offer(QAction *entry);

}
