#include "ui/UIResources.h"
#include "ui/UIThread.h"
#include "ui/WindowFunctions.h"
#include "ui/WindowsUICtrl.h"
#include "ui/gallery/GalleryWindow.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

// Shows every control and window kind of the toolkit with the shipped skin.
//   uigallery                       the windows, until they are closed
//   uigallery --screenshot <file>   saves <file> (the control window) and <file> with "-skinned"
//                                   before its suffix (the skinned window), then ends
// Exit codes: 0 done, 2 wrong arguments, 3 the skin could not be loaded, 4 the windows could not be
// made, 5 a screenshot could not be saved.
int main(int argc, char** argv) {
    std::string screenshot;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc) {
            screenshot = argv[++i];
        } else {
            std::fprintf(stderr, "usage: %s [--screenshot <file>]\n", argv[0]);
            return 2;
        }
    }
    // The web view's sandbox refuses to start as root and takes the whole program with it. Only
    // then is it switched off, and before the application exists, since the engine reads it once.
    if (geteuid() == 0) {
        setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    }
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setFont(QFont(UIFixedFontFace(), 9));

    CWindowsUICtrl manager;
    if (!manager.Init(GetProgramInstance(), L"130", 1)) {
        std::fprintf(stderr, "the skin could not be loaded\n");
        return 3;
    }
    QTemporaryDir pictures;
    int result = 0;
    {
        CGalleryWindow gallery(&manager);
        if (!pictures.isValid() || !gallery.Init(QDir(pictures.path()).absolutePath().toStdWString())) {
            std::fprintf(stderr, "the gallery windows could not be made\n");
            manager.Uninit();
            return 4;
        }
        gallery.Show();
        if (screenshot.empty()) {
            result = app.exec();
        } else {
            // Give the page and the painting a moment, bounded.
            UIWaitUntil([&] { return gallery.IsPageLoaded() == 1; }, 8000);
            UIWaitUntil([] { return false; }, 300);
            const QFileInfo target(QString::fromStdString(screenshot));
            const std::vector<QWidget*> windows = gallery.GetTopWidgets();
            for (size_t i = 0; i < windows.size(); ++i) {
                QString path = target.filePath();
                if (i > 0) {
                    path = target.dir().filePath(
                        target.completeBaseName() + QStringLiteral("-skinned.") +
                        (target.suffix().isEmpty() ? QStringLiteral("png") : target.suffix()));
                }
                if (!windows[i]->grab().save(path)) {
                    std::fprintf(stderr, "could not save %s\n", path.toLocal8Bit().constData());
                    result = 5;
                }
            }
        }
        gallery.Uninit();
    }
    manager.Uninit();
    return result;
}
