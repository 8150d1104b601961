#pragma once

#include <functional>
#include <string>

class QWidget;
struct UnInstallSettings;

// What the remover asks of the desktop, replaceable so that tests can answer and observe: the
// message boxes (caption "信息"), opening a web address, the program's resources and its own file.
struct UnInstallHooks {
    // question 0: an information box with OK, result 1. question 1: Yes/No, result 1 for Yes.
    std::function<int(QWidget* owner, const std::wstring& text, int question)> messageBox;
    // Opens an http or https address in the user's browser; 1 when it was handed over.
    std::function<int(const std::wstring& url)> openUrl;
    // The bytes of resource 129 (the layout) or 130 (the picture archive); 0 when missing.
    std::function<int(int id, std::string& bytes)> loadResource;
    // Changes the settings after they were read (tests point the reports at their stand-ins).
    std::function<void(UnInstallSettings& settings)> adjustSettings;
    // The remover's own program file, which the installation folder must hold; unset, the running
    // program's file (tests point it into their installation).
    std::function<std::string()> programFile;
    // Runs between the last check of the installation folder and its removal (tests change the
    // tree at that moment).
    std::function<void(const std::string& folder)> beforeFolderRemoval;
    // Runs while a running program is looked at, between reading its executable and opening the
    // executable's folder (tests move folders at that moment).
    std::function<void(int pid, const std::string& exePath)> beforeProgramFolderOpen;
};

// The hooks in force; the defaults show Qt message boxes, use the desktop's browser and read the
// resources compiled into the program.
UnInstallHooks& GetUnInstallHooks();
// Puts the defaults back.
void ResetUnInstallHooks();

// LoadResourceById of the original: the resource by its number, through the hooks.
int LoadResourceById(int& size, int id, std::string& bytes);
