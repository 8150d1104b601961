#pragma once

#include "tests/support/TempFolder.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// A whole installation in a temporary tree that stands in for the user's home: HOME, the XDG
// folders and the key-store root all point inside it (and are checked to, before any test runs).
// Laid out: the program folder with copies of the probe program, its data folder with a trade
// database, the shortcuts, the auto-start values and the uninstall entry, and the traps beside
// them: a sibling folder, links pointing outside, an unrelated auto-start value and menu entry,
// another product's uninstall entry and a program of the same name outside the install folder.
class UnInstallFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The uninstall entry with all eleven values; location as given.
    void WriteUninstallEntry(const std::wstring& location, bool withLanguage = true);
    void LayOutInstallation();
    // Starts a copy of the probe program that sleeps; returns its process id.
    int StartProgram(const std::filesystem::path& program, bool ignoreTerm = false);
    bool IsRunning(int pid);

    // Every entry below the tree (links not followed): relative path -> kind ("d", "f" or
    // "l:<target>").
    std::map<std::string, std::string> Snapshot() const;
    // The same below one folder (paths relative to it).
    std::map<std::string, std::string> Snapshot(const std::filesystem::path& top) const;
    // The entries of two snapshots of the tree that differ outside what the removal may take:
    // the program folder, the data folder, the menu folder, the shortcuts and autostart entries
    // of the product and the key store. Each as "added", "removed" or "changed" and its path.
    std::vector<std::string> ChangedOutside(const std::map<std::string, std::string>& before,
                                            const std::map<std::string, std::string>& after) const;

    std::filesystem::path Root() const { return m_root->Path(); }
    std::filesystem::path m_home;
    std::filesystem::path m_install;
    std::filesystem::path m_sibling;
    std::filesystem::path m_outside;
    std::filesystem::path m_dataFolder;
    std::filesystem::path m_tradeDatabase;
    std::filesystem::path m_desktopShortcut;
    std::filesystem::path m_menuShortcut;
    std::filesystem::path m_autostartShortcut;
    std::filesystem::path m_elsewhereClient;
    std::vector<int> m_children;

    // What the message boxes were asked, and the answers the questions get.
    std::vector<std::wstring> m_messages;
    int m_questionAnswer = 1;
    std::vector<std::wstring> m_openedUrls;

private:
    std::unique_ptr<CTempFolder> m_root;
    std::vector<std::unique_ptr<CScopedEnv>> m_env;
};

class CPublicModule;

// Runs the whole program; the script runs inside the window's loop once it has started. A
// program that ends before its loop never runs the script.
int RunProgram(CPublicModule& module, const std::function<void(CPublicModule&)>& script);
// Clicks a visible control of the window.
void Click(CPublicModule& module, const wchar_t* name);
bool WaitForPage(CPublicModule& module, int page, int timeoutMs = 15000);

// In a forked child: makes a user and a mount namespace of its own (this user mapped to itself,
// mounts private), so that what the child mounts vanishes with it. The texts of the id maps are
// made before the fork ("<uid> <uid> 1", the same for the group). false when the system allows none.
bool EnterOwnMountNamespace(const std::string& uidMap, const std::string& gidMap);
// The id map text of this process's user and group.
std::string OwnUidMap();
std::string OwnGidMap();

// Key-store path of the product's uninstall entry.
extern const char* const kUninstallEntryKey;
extern const char* const kRunKey;
