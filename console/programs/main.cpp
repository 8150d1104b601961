/*
 * Sets up Qt and hands control to the public module, whose result becomes the exit code.
 */
#include "console/PublicModule.h"
#include "ui/UIResources.h"

#include <QApplication>
#include <QStyleFactory>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // Otherwise Qt would quit when the last visible window closes.
    QApplication::setQuitOnLastWindowClosed(false);
    return GetPublicModule().Main(GetProgramInstance());
}
