#include "core/Startup.h"

#include <QApplication>
#include <QMainWindow>

namespace Startup {
int run(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarvik Reredodid Orozev"));
    QMainWindow window;
    window.setWindowTitle(QApplication::applicationName());
    window.show();
    return app.exec();
}
}
