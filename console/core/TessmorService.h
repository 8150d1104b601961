#pragma once

#include "foundation/WinTypes.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

class CVarMemoryPoolCtrl;
class CNetWorkEngine_PaymentServer;
class CSystemConfig;
class CThreadCtrl;

// The status receiver: (started flag, service state 0 stopped / 1 running / 2 warning / 3 error,
// account id, merchant id, recent trade numbers, recent refund numbers, context). Its result is
// ignored. It runs on the thread that changed the state (the status thread for polls).
typedef int (*TESSMORSERVICE_STATUS_CALLBACK)(int started, int state, int accountID, std::wstring merchantID,
                                              const std::vector<std::wstring>& recentTrades,
                                              const std::vector<std::wstring>& recentRefunds, void* context);

// The console's hold on the local payment service program BrisqPayService: launches it (as a
// process or through the service table), logs the merchant's account in, starts it for one
// merchant, stops it, polls its state on a status thread and forwards the money operations.
// Every member text and flag is read and written under one lock and handed out as a copy; the
// controller's own engine carries one request at a time. No lock is held while a message box
// shows or the status callback runs.
class CTessmorService {
public:
    static constexpr int kRequestTimeoutMs = 45000;
    static constexpr int kStatusTimeoutMs = 5000;
    static constexpr int kPollPeriod = 10;
    static constexpr const wchar_t* kWinServiceName = L"BrisqPayService";

    // Waits of the given milliseconds; tests install short ones.
    using SleepFunction = std::function<void(int milliseconds)>;
    // Gives the online account's id and session id (for logout and the money operations); 0 when
    // no account is logged in.
    using AccountSource = std::function<int(int& accountID, std::wstring& sessionID)>;
    // Writes the configuration file's ManualStart flag around a service start.
    using ManualStartWriter = std::function<int(int manualStart)>;
    // Makes the missing month tables (every monthly kind the service writes, with their indexes) of a
    // merchant for a year and month; 1 when they all exist afterwards.
    using MonthTableMaker = std::function<int(const std::wstring& merchantID, int year, int month)>;

    CTessmorService();
    virtual ~CTessmorService();
    CTessmorService(const CTessmorService&) = delete;
    CTessmorService& operator=(const CTessmorService&) = delete;

    // The program file of the service in a program folder ("/" is added when missing).
    static std::wstring MakeProgramPath(const std::wstring& programFolder);

    // pool: lends the engines' request buffers; programFolder: the folder of the console program,
    // which holds the service program. 0 when the engine cannot be made.
    int Init(CVarMemoryPoolCtrl* pool, const std::wstring& programFolder);
    // Stops a status thread still running, releases the thread object and the engine. 1.
    int Uninit();

    // What the controller reads or calls outside itself; set before the service is used.
    void SetSystemConfig(CSystemConfig* config);
    void SetAccountSource(AccountSource source);
    void SetManualStartWriter(ManualStartWriter writer);
    // The current and the coming month's tables are made, with their indexes while they are empty,
    // before the service is started for a merchant and on each poll of the status thread, so that the
    // service never writes the first trade of a month into a table the console has not made.
    void SetMonthTableMaker(MonthTableMaker maker);
    // The waits of the start and stop sequences (1000, 10000 and 3000 ms).
    void SetSleepFunction(SleepFunction sleep);
    // The one-second turn of the status thread; by default a wait that StopStatusThread cuts short.
    void SetStatusSleepFunction(SleepFunction sleep);

    // Launches the service program as the settings say and logs the account in; the renewed
    // certificate goes to newCertificate. 1, or 0 with the error text.
    int InitService(int accountID, std::wstring sessionID, std::wstring mobile, std::wstring certificate,
                    std::wstring& newCertificate, std::wstring& error);
    int StartMerchantService(std::wstring merchantID, std::wstring& error);
    // keepStarted 1 leaves the started flag as it is (a guard restart).
    int LogoutService(int keepStarted, std::wstring& error);
    int ExitService(int unused);
    // Picks up a service left running by an earlier run of the console from the settings, and
    // points the controller's engine at the restored address and port. 1.
    int RestoreServiceState();

    int StartStatusThread();
    int StopStatusThread();
    int RequestStatusPoll();
    int SetStatusCallback(TESSMORSERVICE_STATUS_CALLBACK callback, void* context);
    // Status reports being delivered now (a callback taken before SetStatusCallback replaced it may
    // still be running): whoever frees the context of a detached callback waits for 0 first.
    int GetStatusReportsRunning();

    int IsServiceRunning();
    int GetServiceState();
    std::wstring GetServiceMerchantID();
    SYSTEMTIME GetServiceStartTime();

    // Money operations: each sends the online account's id and session id first and blocks the
    // caller up to the request time-out. 1, or 0 with the service's text for the result code.
    int RefundTrade(std::wstring merchantID, std::wstring tradeNo, std::wstring tradeToken,
                    std::wstring tradeDateTime, double refundAmount, int refundCurrency,
                    std::wstring refundReason, std::wstring& refundNo, std::wstring& error);
    int QueryTrade(std::wstring merchantID, std::wstring tradeNo, int& tradeStatus, std::wstring& tradeLink,
                   double& totalAmount, std::wstring& tradeToken, std::wstring& tradeBuyer,
                   std::wstring& error);
    int DownloadBill(std::wstring merchantID, int billMethod, SYSTEMTIME billDate, std::wstring billSavePath,
                     std::wstring& error);
    // A refusal also gives the service's description in transferResultDesc.
    int SubmitTransfer(std::wstring merchantID, int transferPayMethod, double transferAmount,
                       int transferType, int transferBankType, std::wstring transferAccount,
                       std::wstring transferRealName, std::wstring transferDesc,
                       std::wstring& transferResultDesc, std::wstring& transferNo,
                       std::wstring& transferToken, std::wstring& error);
    int QueryTransfer(std::wstring merchantID, std::wstring transferNo, std::wstring& transferToken,
                      std::wstring& transferDesc, int& transferType, int& transferBankType,
                      std::wstring& transferAccount, std::wstring& transferRealName, double& transferAmount,
                      int& transferPayMethod, int& transferExpire, SYSTEMTIME& transferBeginTime,
                      SYSTEMTIME& transferEndinTime, int& transferStatus, std::wstring& error);

private:
    static int StatusThreadProc(void* parameter);
    void RunStatusLoop();
    int PollOnce(CNetWorkEngine_PaymentServer* engine);
    int NotifyStatus();

    void Sleep(int milliseconds);
    void StatusSleep(int milliseconds);
    // Starts the service program with "/install", "/execute" (each with the address and port) or
    // "/uninstall" as its arguments, in the program folder, without waiting.
    int LaunchProgram(const std::wstring& action, const std::wstring& address, int port);
    // Ends this user's copies of the service program that run from the program folder.
    void KillProgram();
    // 1 when the service program of the program folder runs.
    int IsProgramRunning();
    // The online account, or the account logged into the service when no source is set.
    int OnlineAccount(int& accountID, std::wstring& sessionID);
    // One money operation on the controller's engine: the online account's session, one request
    // at a time, the service's text for a refused result code.
    template <class Request> int ForwardRequest(std::wstring& error, Request request);
    CSystemConfig* Config();
    // The merchant's tables of this month and the next, through the maker (when one is set).
    void MakeMonthTables(const std::wstring& merchantID);

    // Guards every member below it but the engine (see m_requestLock) and the status-thread flags.
    std::mutex m_lock;
    int m_initialised = 0;
    CVarMemoryPoolCtrl* m_pool = nullptr;
    std::wstring m_programFolder;
    std::wstring m_programFile;
    CSystemConfig* m_config = nullptr;
    AccountSource m_accountSource;
    ManualStartWriter m_manualStartWriter;
    MonthTableMaker m_monthTableMaker;
    SleepFunction m_sleep;
    SleepFunction m_statusSleep;
    TESSMORSERVICE_STATUS_CALLBACK m_callback = nullptr;
    void* m_callbackContext = nullptr;
    int m_reportsRunning = 0;
    int m_started = 0;
    int m_state = 0;
    // Grows whenever a start, stop or restore sets the state, so that a poll begun before it does
    // not overwrite the newer state.
    unsigned m_stateGeneration = 0;
    std::wstring m_merchantID;
    int m_accountID = 0;
    std::wstring m_sessionID;
    std::wstring m_mobile;
    std::wstring m_certificate;
    std::wstring m_serviceIP;
    unsigned m_servicePort = 0;
    SYSTEMTIME m_startTime{};
    std::vector<std::wstring> m_recentTrades;
    std::vector<std::wstring> m_recentRefunds;

    // One request at a time on the controller's engine (address, time-out and request together).
    std::mutex m_requestLock;
    CNetWorkEngine_PaymentServer* m_engine = nullptr;

    CThreadCtrl* m_statusThread = nullptr;
    std::atomic<int> m_statusRun{0};
    std::atomic<int> m_turnCounter{0};
    std::mutex m_wakeLock;
    std::condition_variable m_wake;
};
