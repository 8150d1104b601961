/*
 * Grabs a window's frame widget and writes it as a PNG file below the build folder.
 */
#include "tests/console/WindowShots.h"

#include "ui/WindowsUI_Window.h"

#include <filesystem>

#include <gtest/gtest.h>

#include <QPixmap>
#include <QString>
#include <QWidget>

void SaveWindowShot(CWindowsUI_Window* window, const std::string& name) {
    // Returns from this function alone, so the calling test goes on after a failure.
    ASSERT_NE(window, nullptr);
    const std::filesystem::path folder = std::filesystem::path(BRISQ_BINARY_DIR) / "shots" / "console";
    std::filesystem::create_directories(folder);
    const QPixmap picture = window->GetFrameWidget()->grab();
    ASSERT_FALSE(picture.isNull()) << name;
    const std::filesystem::path file = folder / (name + ".png");
    EXPECT_TRUE(picture.save(QString::fromStdString(file.string()), "PNG")) << file;
}
