#pragma once

#include "foundation/WinTypes.h"
#include "uninstall/FolderRemoval.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class CApplicationEnv;
class CMainWindow;

// The product's uninstall entry as the installer wrote it. Texts keep the capacities of the
// original record (terminator included); a longer value is refused, never cut.
struct UnInstallInfo {
    static constexpr size_t kNameChars = 50;
    static constexpr size_t kVersionChars = 20;
    static constexpr size_t kPathChars = 260;

    std::wstring DisplayName;
    std::wstring DisplayVersion;
    DWORD VersionMajor = 0;
    DWORD VersionMinor = 0;
    std::wstring UninstallString;
    std::wstring DisplayIcon;
    std::wstring InstallLocation;
    DWORD NoModify = 0;
    DWORD NoRepair = 0;
    DWORD Language = 0;
    std::wstring Publisher;
};

// The remover's controller: reads the uninstall entry, switches the pages of the window, ends
// the installed programs and runs the reports and the removal on one worker thread while the
// progress bar fills. The current page is the only state the worker shares with the window.
class CUnInstallProcessCtrl {
public:
    // Why Start gave 0.
    enum StartFailure { kStartOk = 0, kNoEntry = 1, kRefusedEntry = 2 };

    static const wchar_t* const kUninstallKey;
    static const wchar_t* const kProductKeyName;
    static const wchar_t* const kProgramList;
    static const wchar_t* const kShortcutName;
    static const wchar_t* const kMenuFolderName;
    static const wchar_t* const kSystemAutoRunName;
    static const wchar_t* const kConsoleAutoRunName;

    CUnInstallProcessCtrl();
    virtual ~CUnInstallProcessCtrl();
    CUnInstallProcessCtrl(const CUnInstallProcessCtrl&) = delete;
    CUnInstallProcessCtrl& operator=(const CUnInstallProcessCtrl&) = delete;

    int Init(CApplicationEnv* env, CMainWindow* window);
    int Uninit();

    // Page 0, then the uninstall entry; 0 when it is missing or refused (GetStartFailure says
    // which; a refused entry has been explained to the user).
    int Start();
    int GetStartFailure() const { return m_startFailure; }
    // All eleven values or nothing; a refused installation folder or an over-long value fails.
    int ReadUninstallEntry();
    const UnInstallInfo* GetUninstallInfo() const { return m_info.get(); }
    // The checked installation folder (UTF-8, no trailing "/"), empty before the entry was read.
    const std::string& GetInstallFolder() const { return m_installFolder; }

    int ShowPage(int page);
    int ShowCausePage() { return ShowPage(1); }
    int GetCurrentPage() const { return m_page.load(); }

    // "继续卸载": asks before the trade database goes, ends the programs, shows page 2 and starts
    // the worker. 0 when the worker cannot start (the user is told and page 1 comes back).
    int StartUninstall();
    // Ends the programs in the checked installation folder; when the folder is no longer the one
    // checked, ends nothing. Lists for the finish page what it could not do: a changed folder, a
    // process table it could not read, each program that did not end or whose executable was
    // deleted (not ended: nothing shows any more where its file lay).
    int StopRunningPrograms();
    int WaitForWorker();
    int FreeUninstallInfo();
    int OpenDownloadPage();
    // There is nothing to restore: the user is told that nothing changed. 0 (the window stays).
    int RestoreInitialState();

    int RunRemovalSteps();
    int DeleteDataFolder();
    int DeleteShortcuts();
    int RemoveAssociations();
    int DeleteUninstallKey();
    int DeleteInstallFolder();

    // The reports (on the worker).
    int SendUninstallFeedback();
    int SendUninstallReport();

    // The feedback's cause: the numbers of the ticked boxes joined by ",".
    static std::wstring BuildCauseText(const std::vector<int>& ticked);
    // The request target of the feedback; 0 when the filled template would pass its 254
    // characters (nothing is cut) or a text has no code page 936 form.
    static int BuildFeedbackTarget(const std::wstring& type, const std::wstring& cause,
                                   const std::wstring& contact, const std::wstring& signText,
                                   std::wstring& target);

    // What the worker could not remove, for the message at the end.
    std::vector<std::wstring> GetLeftOver() const;
    // The ids of the programs StopRunningPrograms ended.
    const std::vector<int>& GetEndedPrograms() const { return m_endedPrograms; }

private:
    static void UninstallThreadProc(CUnInstallProcessCtrl* self);
    void PostProgress(int width);
    void AddLeftOver(const std::wstring& text);
    // The lines a removal gave for what it left, or the folder itself when it gave none.
    void AddLeftOvers(const std::wstring& folder, const std::vector<std::wstring>& lines);
    std::wstring DataFolder() const;

    int m_init = 0;
    std::unique_ptr<UnInstallInfo> m_info;
    std::atomic<int> m_page{0};
    std::thread m_worker;
    int m_workerStarted = 0;
    int m_startFailure = kStartOk;
    CApplicationEnv* m_env = nullptr;
    CMainWindow* m_window = nullptr;
    std::string m_installFolder;
    // The installation folder the entry's check saw; the removal goes only to this folder.
    FolderIdentity m_installIdentity;
    std::vector<int> m_endedPrograms;

    // Copied by the window's thread before the worker starts; read by the worker only.
    std::vector<int> m_ticked;
    std::wstring m_contact;
    int m_deleteTradeDatabase = 0;
    std::vector<std::string> m_tradeDatabases;

    // Written by the worker, read after it ended.
    std::vector<std::wstring> m_leftOver;
};
