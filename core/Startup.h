#pragma once

// Program entry: reads the user font, settles the title and shows the main window.
namespace Startup {
int run(int argc, char *argv[]);
}
