/*
 * Sets up Qt, keeps it from quitting with the last window, and returns the public module's result
 * as exit code.
 */
#include "uninstall/PublicModule.h"

#include <QApplication>
#include <QStyleFactory>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    QApplication::setQuitOnLastWindowClosed(false);
    // The program reads no command line.
    return GetPublicModule().RunUnInstall(nullptr, 1);
}
