#include "tests/shots/ShotRegistry.h"
#include "tests/support/ui/UITestMain.h"
#include "tests/support/ui/UITestServices.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUI_Window.h"

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QImage>

// Pictures of the program's windows with fixture data, offscreen, one PNG per window and state.
//   brisq-shots --list                        the names of the pictures
//   brisq-shots --out DIR [--check] [name…]   writes DIR/<name>.png for every picture, or for the
//                                             names given; --check reads each back and refuses a
//                                             missing or one-coloured picture
// Exit codes: 0 done, 2 wrong arguments or an unknown name, 3 the skin could not be loaded, 4 a shot
// made no picture, 5 a picture could not be written, 6 a picture read back is missing or blank.

namespace {

// A picture of one colour only (or none) shows nothing.
bool IsBlank(const QImage& image) {
    if (image.isNull() || image.width() == 0 || image.height() == 0)
        return true;
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb first = pixels.pixel(0, 0);
    for (int y = 0; y < pixels.height(); ++y)
        for (int x = 0; x < pixels.width(); ++x)
            if (pixels.pixel(x, y) != first)
                return false;
    return true;
}

int Usage(const char* program) {
    std::fprintf(stderr, "usage: %s --list | --out DIR [--check] [name...]\n", program);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    bool list = false;
    bool check = false;
    std::string out;
    std::vector<std::string> names;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--list") == 0)
            list = true;
        else if (std::strcmp(argv[i], "--check") == 0)
            check = true;
        else if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc)
            out = argv[++i];
        else if (argv[i][0] == '-')
            return Usage(argv[0]);
        else
            names.push_back(argv[i]);
    }
    const std::vector<UIShotEntry> shots = UIGetShots();
    if (list) {
        for (const UIShotEntry& shot : shots)
            std::printf("%s\n", shot.name.c_str());
        return 0;
    }
    if (out.empty())
        return Usage(argv[0]);
    std::vector<UIShotEntry> chosen;
    if (names.empty()) {
        chosen = shots;
    } else {
        const std::set<std::string> wanted(names.begin(), names.end());
        for (const UIShotEntry& shot : shots)
            if (wanted.count(shot.name))
                chosen.push_back(shot);
        for (const std::string& name : wanted) {
            bool known = false;
            for (const UIShotEntry& shot : shots)
                known = known || shot.name == name;
            if (!known) {
                std::fprintf(stderr, "no picture is named %s (see --list)\n", name.c_str());
                return 2;
            }
        }
    }

    UITestPrepareEnvironment();
    int result = 0;
    {
        QApplication app(argc, argv);
        UITestConfigureApplication();
        CWindowsUICtrl* manager = UITestSkinManager();
        if (!manager) {
            std::fprintf(stderr, "the skin could not be loaded\n");
            return 3;
        }
        const QDir folder(QString::fromLocal8Bit(out.c_str()));
        if (!folder.mkpath(QStringLiteral("."))) {
            std::fprintf(stderr, "the folder %s could not be made\n", out.c_str());
            UITestReleaseSkinManager();
            return 5;
        }
        // The running console's login window lives as long as the console and paints the class of
        // every plain window white; a hidden window of that class does the same here.
        CWindowsUI_Window* classWindow = manager->CreateWindow(1, L"", L"", L"", nullptr, 0, 0, 100, 100);
        if (classWindow != nullptr)
            classWindow->SetBackColor(COLORREF(0x00FFFFFF));
        for (const UIShotEntry& entry : chosen) {
            QImage image;
            std::vector<std::string> outside;
            {
                CUITestServices services;
                CUIShot shot(manager, &services);
                entry.function(shot);
                image = shot.image;
                outside = shot.outside;
            }
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            const QString path = folder.filePath(QString::fromStdString(entry.name) + QStringLiteral(".png"));
            if (image.isNull()) {
                std::fprintf(stderr, "%s: the shot took no picture\n", entry.name.c_str());
                result = result ? result : 4;
                continue;
            }
            if (!image.save(path, "PNG")) {
                std::fprintf(stderr, "%s: could not write %s\n", entry.name.c_str(),
                             path.toLocal8Bit().constData());
                result = result ? result : 5;
                continue;
            }
            if (check && IsBlank(QImage(path))) {
                std::fprintf(stderr, "%s: %s is missing or blank\n", entry.name.c_str(),
                             path.toLocal8Bit().constData());
                result = result ? result : 6;
                continue;
            }
            if (check && !outside.empty()) {
                for (const std::string& control : outside)
                    std::fprintf(stderr, "%s: a control lies outside the window: %s\n", entry.name.c_str(),
                                 control.c_str());
                result = result ? result : 7;
                continue;
            }
            std::printf("%s\n", path.toLocal8Bit().constData());
        }
        if (classWindow != nullptr)
            manager->DestroyControl(classWindow);
        UITestReleaseSkinManager();
    }
    return result;
}
