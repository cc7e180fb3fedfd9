#pragma once
// The program's name: the title of its windows and messages unless a branded
// installation gives another (core/AppState.h), the folder of its per-user
// files and the name it gives a server connection.

#include <QString>

// A macro so that other literals can be joined to it at compile time.
#define TRO_PROGRAM_NAME "Tarvik Reredodid Orozev"
// The program's web site, shown in the About box and on the Home page.
#define TRO_WEB_ADDRESS "https://www.tarvik.example"

namespace ProgramName {

inline QString name() { return QStringLiteral(TRO_PROGRAM_NAME); }

}
