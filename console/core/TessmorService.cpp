/*
 * Installs or launches the payment service program, logs in to it, starts and stops a merchant's
 * service there and forwards refund, query, bill and transfer requests. InitService comes first,
 * or RestoreServiceState when a stored state exists, since they give the shared engine its server
 * address and store the account that StartMerchantService uses. A status thread polls with an
 * engine of its own and reports through the callback. m_lock guards the run state and
 * m_requestLock the shared engine; where both are held, m_requestLock is taken first. Injected
 * functions, waits and requests run with m_lock released.
 */
#include "console/core/TessmorService.h"

#include "foundation/DateTimeHelpers.h"
#include "foundation/ProcessHelpers.h"
#include "foundation/RegisteryCtrl.h"
#include "foundation/ServiceHelpers.h"
#include "foundation/TextHelpers.h"
#include "foundation/ThreadCtrl.h"
#include "model/SystemConfig.h"
#include "platform/ProcessTable.h"
#include "platform/Spawn.h"
#include "protocol/NetWorkEngine_PaymentServer.h"
#include "ui/UIServices.h"

#include <chrono>
#include <thread>

#include <unistd.h>

namespace {

// The service program's file. The system names it "BrisqPayService.exe"; programs here carry no
// ending, and the process helpers match both forms.
const wchar_t* const kProgramFileName = L"BrisqPayService";
const int kKillExitCode = 3;
// Install launches and failed starts within one InitService share a single round counter. With the
// service already installed, starts are tried at rounds 0, 1, 2 and 3, four in all; each install
// launch before them uses up one of these.
const int kServiceRounds = 3;
const int kRoundWaitMs = 1000;
const int kStartWaitMs = 10000;
const int kExitWaitMs = 3000;
// The length of one turn of the status loop. kPollPeriod counts such turns, not milliseconds.
const int kTurnMs = 1000;

const wchar_t* const kTextInstallFailed = L"安装支付服务失败!";
const wchar_t* const kTextStartFailed = L"启动支付服务失败!";
const wchar_t* const kTextProcessFailed = L"支付进程启动失败!";
const wchar_t* const kTextLoginFailedBox = L"初始化支付服务失败!即将进行关闭";
const wchar_t* const kTextStartFailedBox = L"启动支付服务失败!即将进行关闭";
const wchar_t* const kTextAddressInvalid = L"支付服务地址或端口设置错误!";
const wchar_t* const kTextNotReady = L"支付服务控制未初始化!";

// Four dotted decimal numbers of at most 255 and nothing else: the address reaches the service
// program as an argument of its own.
int IsServiceAddress(const std::wstring& text) {
    int parts = 0;
    size_t i = 0;
    // The "<=" gives a trailing dot one more pass: after "1.2.3." i equals the size, no digit is
    // read and the result is 0. Empty text fails in the same way.
    while (i <= text.size()) {
        size_t digits = 0;
        int value = 0;
        // At most four digits are read, so value stays at 9999 or less and cannot overflow. The
        // fourth digit is there to be refused below: "001" passes, "0001" does not.
        while (i < text.size() && text[i] >= L'0' && text[i] <= L'9' && digits < 4) {
            value = value * 10 + (text[i] - L'0');
            ++digits;
            ++i;
        }
        if (digits == 0 || digits > 3 || value > 255)
            return 0;
        ++parts;
        if (i == text.size())
            break;
        if (text[i] != L'.' || parts == 4)
            return 0;
        ++i;
    }
    return parts == 4;
}

void DefaultSleep(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// The first seven "|" fields of a stored run state, or 0 when it has another number of fields.
int SplitStoredState(const std::wstring& text, std::vector<std::wstring>& fields) {
    fields.clear();
    if (text.empty())
        return 0;
    SplitText(text, L"|", fields);
    // Exactly seven fields pass. On 0 the vector may still hold the fields that were found, so
    // callers must go by the result.
    return fields.size() == 7;
}

} // namespace

CTessmorService::CTessmorService() = default;

CTessmorService::~CTessmorService() {
    Uninit();
}

// Adds the slash only where it is missing. An empty folder gives the bare file name, for which
// IsProgramRunning answers 0 because it has no folder to compare.
std::wstring CTessmorService::MakeProgramPath(const std::wstring& programFolder) {
    std::wstring folder = programFolder;
    if (!folder.empty() && folder.back() != L'/')
        folder += L'/';
    return folder + kProgramFileName;
}

// Creates the shared engine and prepares the status thread, which runs only after
// StartStatusThread. When the engine fails to initialise, no member has changed and Init can be
// called again. A repeated call after success returns 1 and keeps the first pool and folder.
int CTessmorService::Init(CVarMemoryPoolCtrl* pool, const std::wstring& programFolder) {
    if (m_initialised)
        return 1;
    auto* engine = new CNetWorkEngine_PaymentServer();
    if (!engine->Init(pool)) {
        delete engine;
        return 0;
    }
    engine->SetTimeout(kRequestTimeoutMs);
    auto* thread = new CThreadCtrl();
    thread->Init(&CTessmorService::StatusThreadProc, this);
    std::lock_guard<std::mutex> requestGuard(m_requestLock);
    std::lock_guard<std::mutex> guard(m_lock);
    m_pool = pool;
    m_programFolder = programFolder;
    m_programFile = MakeProgramPath(programFolder);
    m_engine = engine;
    m_statusThread = thread;
    m_initialised = 1;
    return 1;
}

// Releases the thread and the engine but leaves the service program running; ending that is the
// work of ExitService. Null checks let it run twice, as happens when the destructor follows an
// explicit call.
int CTessmorService::Uninit() {
    if (m_statusThread != nullptr) {
        // The thread is stopped before a lock is taken here. Its loop needs m_lock to finish a
        // turn, so waiting for it with that lock held could block both sides.
        StopStatusThread();
        m_statusThread->Uninit();
        delete m_statusThread;
        m_statusThread = nullptr;
    }
    std::lock_guard<std::mutex> requestGuard(m_requestLock);
    if (m_engine != nullptr) {
        m_engine->Uninit();
        delete m_engine;
        m_engine = nullptr;
    }
    std::lock_guard<std::mutex> guard(m_lock);
    m_initialised = 0;
    return 1;
}

// The configuration stays the caller's: it is not deleted here, and it must outlive its use,
// because Config hands out the bare pointer and its values are read after m_lock is released.
void CTessmorService::SetSystemConfig(CSystemConfig* config) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_config = config;
}

void CTessmorService::SetAccountSource(AccountSource source) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_accountSource = std::move(source);
}

void CTessmorService::SetManualStartWriter(ManualStartWriter writer) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_manualStartWriter = std::move(writer);
}

void CTessmorService::SetMonthTableMaker(MonthTableMaker maker) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_monthTableMaker = std::move(maker);
}

// Asks for the tables of the current month and the next one. It runs before a merchant start and
// again on each poll of a started service, so the maker must accept repeated requests for the same
// month and calls from the status thread.
void CTessmorService::MakeMonthTables(const std::wstring& merchantID) {
    MonthTableMaker maker;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        maker = m_monthTableMaker;
    }
    if (!maker || merchantID.empty())
        return;
    SYSTEMTIME now{};
    GetNowTime(now);
    maker(merchantID, now.wYear, now.wMonth);
    // December rolls over into the next year: in 12/2030 the calls are for 2030, 12 and 2031, 1.
    if (now.wMonth == 12)
        maker(merchantID, now.wYear + 1, 1);
    else
        maker(merchantID, now.wYear, now.wMonth + 1);
}

void CTessmorService::SetSleepFunction(SleepFunction sleep) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_sleep = std::move(sleep);
}

void CTessmorService::SetStatusSleepFunction(SleepFunction sleep) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_statusSleep = std::move(sleep);
}

CSystemConfig* CTessmorService::Config() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_config;
}

void CTessmorService::Sleep(int milliseconds) {
    SleepFunction sleep;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        sleep = m_sleep;
    }
    if (sleep)
        sleep(milliseconds);
    else
        DefaultSleep(milliseconds);
}

// The wait between two turns of the status loop. Without an injected function it can be cut short,
// so that stopping the thread need not wait for the turn to run out.
void CTessmorService::StatusSleep(int milliseconds) {
    SleepFunction sleep;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        sleep = m_statusSleep;
    }
    if (sleep) {
        sleep(milliseconds);
        return;
    }
    std::unique_lock<std::mutex> wakeGuard(m_wakeLock);
    // The predicate is tested under m_wakeLock, the lock StopStatusThread holds while it clears
    // m_statusRun. A stop made before the wait begins is therefore seen at once, and a spurious
    // wake-up does not end the wait.
    m_wake.wait_for(wakeGuard, std::chrono::milliseconds(milliseconds), [this] { return m_statusRun == 0; });
}

// Builds the argument vector with the program itself first, then the action. The result speaks
// only for the launch: InitService ignores it and looks at the installed service or the running
// process instead.
int CTessmorService::LaunchProgram(const std::wstring& action, const std::wstring& address, int port) {
    std::wstring program, folder;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        program = m_programFile;
        folder = m_programFolder;
    }
    std::vector<std::string> arguments{WideToUtf8(program), WideToUtf8(action)};
    if (action != L"/uninstall") {
        arguments.push_back("-ip=" + WideToUtf8(address));
        arguments.push_back("-port=" + std::to_string(port));
    }
    int pid = 0;
    int error = 0;
    return SpawnDetached(arguments[0], arguments, WideToUtf8(folder), pid, error);
}

void CTessmorService::KillProgram() {
    std::wstring program;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        program = m_programFile;
    }
    KillProcesses(program, kKillExitCode);
}

// Looks for a process of the current user whose name matches the program's and whose file lies in
// the same folder. A copy in another folder, or one run by another user, does not count. An
// unreadable process table gives 0, the same as not running.
int CTessmorService::IsProgramRunning() {
    std::string program;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        program = WideToUtf8(m_programFile);
    }
    const size_t slash = program.rfind('/');
    if (slash == std::string::npos)
        return 0;
    // A program directly under the root has its slash at position 0; keeping one character leaves
    // "/" instead of an empty folder. Both folders go through CanonicalProcessPath so that they
    // are compared in the same form.
    const std::string folder = CanonicalProcessPath(program.substr(0, slash == 0 ? 1 : slash));
    const std::string name = program.substr(slash + 1);
    std::vector<ProcessTableEntry> entries;
    if (!ReadProcessTable(entries))
        return 0;
    const unsigned user = static_cast<unsigned>(getuid());
    for (const ProcessTableEntry& entry : entries) {
        if (entry.uid != user || !MatchProcessName(entry.exeName, name, 1))
            continue;
        const size_t exeSlash = entry.exePath.rfind('/');
        const std::string exeFolder = exeSlash == std::string::npos ? "" : entry.exePath.substr(0, exeSlash);
        if (CanonicalProcessPath(exeFolder.empty() ? "/" : exeFolder) == folder)
            return 1;
    }
    return 0;
}

// Fills in the stored account first, then lets the account source, when one is set, replace it.
// The source is called after m_lock is released, so it may call back into this class.
int CTessmorService::OnlineAccount(int& accountID, std::wstring& sessionID) {
    AccountSource source;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        source = m_accountSource;
        accountID = m_accountID;
        sessionID = m_sessionID;
    }
    if (source)
        return source(accountID, sessionID);
    return 1;
}

// Ends an earlier program, brings up a new one as the mode asks, then logs in. It blocks its
// caller for long: at least 10 seconds in "Process" mode and 11 in "Service" mode, where the
// one-second wait after the start comes on top. The stored account and newCertificate change only
// when the login succeeds; error is written only on failure.
int CTessmorService::InitService(int accountID, std::wstring sessionID, std::wstring mobile,
                                 std::wstring certificate, std::wstring& newCertificate,
                                 std::wstring& error) {
    CSystemConfig* config = Config();
    if (config == nullptr || m_engine == nullptr) {
        error = kTextNotReady;
        return 0;
    }
    const std::wstring mode = config->GetTessmorServiceMode();
    const std::wstring address = config->GetTessmorServiceIP();
    const int port = config->GetTessmorServicePort();
    // Checked before the kill below, so a wrong setting leaves a running service untouched.
    if (!IsServiceAddress(address) || port < 1 || port > 65535) {
        error = kTextAddressInvalid;
        return 0;
    }

    KillProgram();
    if (mode == L"Service") {
        int round = 0;
        for (;;) {
            // Asked again after each install launch, since the launch is detached and its effect
            // shows only here. If the service never appears, there are launches at rounds 0, 1 and
            // 2, and round 3 gives up.
            if (!IsWinServiceInstalled(kWinServiceName)) {
                if (round >= kServiceRounds) {
                    error = kTextInstallFailed;
                    return 0;
                }
                LaunchProgram(L"/install", address, port);
                CRegisteryCtrl().NotifyAssocChanged();
                ++round;
                Sleep(kRoundWaitMs);
                continue;
            }
            ManualStartWriter writer;
            {
                std::lock_guard<std::mutex> guard(m_lock);
                writer = m_manualStartWriter;
            }
            // The flag is raised before the start and lowered one second after the call, whether
            // or not it worked. It must be lowered before the loop is left or repeated, or it
            // would stay set.
            if (writer)
                writer(1);
            const int started = StartWinService(kWinServiceName);
            Sleep(kRoundWaitMs);
            if (writer)
                writer(0);
            if (started)
                break;
            if (round < kServiceRounds) {
                ++round;
                Sleep(kRoundWaitMs);
                continue;
            }
            // After the last failed start the service is removed again, so the next InitService
            // begins with an installation.
            LaunchProgram(L"/uninstall", L"", 0);
            error = kTextStartFailed;
            return 0;
        }
    } else if (mode == L"Process") {
        LaunchProgram(L"/execute", address, port);
    }

    // The full wait is always taken, with no early check. A mode other than "Service" or "Process"
    // has launched nothing, so there the check below alone decides.
    Sleep(kStartWaitMs);
    if (!IsProgramRunning()) {
        error = kTextProcessFailed;
        return 0;
    }

    int code = 0;
    std::wstring renewed;
    int loggedIn = 0;
    std::wstring resultText;
    {
        std::lock_guard<std::mutex> requestGuard(m_requestLock);
        // Later requests on the shared engine do not set the server again: they go to the address
        // given here or in RestoreServiceState.
        m_engine->SetServer(address, port, L"", L"");
        m_engine->SetTimeout(kRequestTimeoutMs);
        loggedIn = m_engine->LoginService(accountID, sessionID, mobile, certificate, renewed, &code);
        resultText = m_engine->GetResultText(code);
    }
    if (!loggedIn) {
        // The request lock is already released, so an open box does not hold up other requests.
        // The program is ended only after the box call returns.
        UIMessageBox(nullptr, kTextLoginFailedBox, L"信息", MB_OK | MB_ICONINFORMATION);
        KillProgram();
        error = resultText;
        return 0;
    }
    newCertificate = renewed;
    std::lock_guard<std::mutex> guard(m_lock);
    m_accountID = accountID;
    m_sessionID = sessionID;
    m_mobile = mobile;
    m_certificate = renewed;
    // The status thread takes its target from these two members, not from the configuration. A
    // changed setting therefore reaches the polls only after a new login or a restore.
    m_serviceIP = address;
    m_servicePort = static_cast<unsigned>(port);
    return 1;
}

// Uses the account stored by InitService or RestoreServiceState, not the account source. On
// failure the whole service program is ended, while the stored run state stays as it was.
int CTessmorService::StartMerchantService(std::wstring merchantID, std::wstring& error) {
    if (m_engine == nullptr) {
        error = kTextNotReady;
        return 0;
    }
    int accountID = 0;
    std::wstring sessionID;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        accountID = m_accountID;
        sessionID = m_sessionID;
    }
    // The service writes from its start on: the months it writes into are made first.
    MakeMonthTables(merchantID);
    int code = 0;
    int started = 0;
    std::wstring resultText;
    {
        std::lock_guard<std::mutex> requestGuard(m_requestLock);
        m_engine->SetTimeout(kRequestTimeoutMs);
        started = m_engine->StartMerchantService(accountID, sessionID, merchantID, &code);
        resultText = m_engine->GetResultText(code);
    }
    if (!started) {
        UIMessageBox(nullptr, kTextStartFailedBox, L"信息", MB_OK | MB_ICONINFORMATION);
        KillProgram();
        error = resultText;
        return 0;
    }
    {
        std::lock_guard<std::mutex> guard(m_lock);
        GetNowTime(m_startTime);
        m_merchantID = merchantID;
        // The state is taken as 1 at once, without waiting for a poll. The raised generation keeps
        // a poll that was already under way from writing its older finding over it.
        m_state = 1;
        m_started = 1;
        ++m_stateGeneration;
    }
    NotifyStatus();
    return 1;
}

// Clears the merchant and the run state even when the request fails or there is no engine; a
// failed request also ends the program. The account and session are kept, because ExitService
// still sends them.
int CTessmorService::LogoutService(int keepStarted, std::wstring& error) {
    int result = 0;
    if (m_engine == nullptr) {
        error = kTextNotReady;
    } else {
        int accountID = 0;
        std::wstring sessionID;
        OnlineAccount(accountID, sessionID);
        int code = 0;
        std::wstring resultText;
        {
            std::lock_guard<std::mutex> requestGuard(m_requestLock);
            result = m_engine->LogoutService(accountID, sessionID, &code);
            resultText = m_engine->GetResultText(code);
        }
        if (!result) {
            KillProgram();
            error = resultText;
        }
    }
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_startTime = SYSTEMTIME{};
        m_merchantID.clear();
        m_state = 0;
        // With keepStarted 1 the started flag is left alone, so a started service goes on being
        // polled, though its merchant is now empty.
        if (keepStarted != 1)
            m_started = 0;
        ++m_stateGeneration;
    }
    NotifyStatus();
    return result;
}

// Ends the service in steps of growing force: a request, three seconds to act on it, a stop of the
// installed service, then the kill. The outcome of the request is not looked at, so the later
// steps also run when the service no longer answers.
int CTessmorService::ExitService(int) {
    int accountID = 0;
    std::wstring sessionID;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        accountID = m_accountID;
        sessionID = m_sessionID;
    }
    if (m_engine != nullptr) {
        std::lock_guard<std::mutex> requestGuard(m_requestLock);
        int code = 0;
        m_engine->ExitService(accountID, sessionID, &code);
    }
    Sleep(kExitWaitMs);
    StopWinService(kWinServiceName);
    KillProgram();
    std::lock_guard<std::mutex> guard(m_lock);
    m_accountID = 0;
    m_sessionID.clear();
    m_mobile.clear();
    m_serviceIP.clear();
    m_servicePort = 0;
    return 1;
}

// Takes over the run state kept in the configuration without starting or contacting the service.
// The started flag is set from the open/close setting in any case; the other members change only
// when that setting is 1 and the stored text has seven fields. Listeners are told even when there
// is no configuration.
int CTessmorService::RestoreServiceState() {
    CSystemConfig* config = Config();
    if (config != nullptr) {
        const int openClose = config->GetTessmorServiceOpenClose();
        const std::wstring stored = config->GetTessmorServiceStatus();
        const std::wstring address = config->GetTessmorServiceIP();
        const int port = config->GetTessmorServicePort();
        std::vector<std::wstring> fields;
        const int restore = openClose == 1 && SplitStoredState(stored, fields);
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_started = openClose;
            ++m_stateGeneration;
            if (restore) {
                // Indexes count from 0, and field 4 is not read. Whoever writes the stored text
                // must keep this order.
                m_state = TextToInt(fields[0]);
                m_accountID = TextToInt(fields[1]);
                m_sessionID = fields[2];
                m_mobile = fields[3];
                m_merchantID = fields[5];
                SYSTEMTIME startTime{};
                // A time that cannot be parsed leaves the earlier start time in place; the rest is
                // still restored.
                if (ParseDateTime(fields[6], 0, startTime))
                    m_startTime = startTime;
                m_serviceIP = address;
                m_servicePort = static_cast<unsigned>(port);
            }
        }
        // The engine follows the restored service, so that stops and money operations reach it.
        if (restore && m_engine != nullptr && IsServiceAddress(address) && port >= 1 && port <= 65535) {
            // Taken only after the block above has released m_lock. Nesting it inside would
            // reverse the lock order of Init and Uninit and could deadlock.
            std::lock_guard<std::mutex> requestGuard(m_requestLock);
            m_engine->SetServer(address, port, L"", L"");
            m_engine->SetTimeout(kRequestTimeoutMs);
        }
    }
    NotifyStatus();
    return 1;
}

int CTessmorService::StartStatusThread() {
    if (m_statusThread == nullptr)
        return 0;
    // Set before the start: a loop that found 0 here would end at once.
    m_statusRun = 1;
    m_statusThread->Start();
    return 1;
}

int CTessmorService::StopStatusThread() {
    {
        std::lock_guard<std::mutex> wakeGuard(m_wakeLock);
        m_statusRun = 0;
    }
    m_wake.notify_all();
    if (m_statusThread != nullptr)
        m_statusThread->Stop();
    return 1;
}

// Puts the counter well past the threshold, so one more increment by the loop does no harm. It
// does not wake the thread: the poll comes when the current turn's wait is over.
int CTessmorService::RequestStatusPoll() {
    m_turnCounter = 2 * kPollPeriod;
    return 1;
}

int CTessmorService::SetStatusCallback(TESSMORSERVICE_STATUS_CALLBACK callback, void* context) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_callback = callback;
    m_callbackContext = context;
    return 1;
}

// Gives the started flag, which starts, logouts and restores set and polls leave alone. Whether
// the service really answers shows in GetServiceState.
int CTessmorService::IsServiceRunning() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_started;
}

int CTessmorService::GetServiceState() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_state;
}

std::wstring CTessmorService::GetServiceMerchantID() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_merchantID;
}

SYSTEMTIME CTessmorService::GetServiceStartTime() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_startTime;
}

// Copies the state under m_lock and calls the callback without it, so the callback may use the
// getters. It runs on the thread that caused the report, either the status thread or the caller of
// a start, logout or restore, and must cope with overlapping calls.
int CTessmorService::NotifyStatus() {
    TESSMORSERVICE_STATUS_CALLBACK callback = nullptr;
    void* context = nullptr;
    int started = 0, state = 0, accountID = 0;
    std::wstring merchantID;
    std::vector<std::wstring> trades, refunds;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        callback = m_callback;
        context = m_callbackContext;
        // Counted under the same lock that reads the callback. After SetStatusCallback with null,
        // a count of 0 from GetStatusReportsRunning thus means that no call to the old callback is
        // still running, and its context can be released.
        if (callback != nullptr)
            ++m_reportsRunning;
        started = m_started;
        state = m_state;
        accountID = m_accountID;
        merchantID = m_merchantID;
        trades = m_recentTrades;
        refunds = m_recentRefunds;
    }
    if (callback != nullptr) {
        callback(started, state, accountID, merchantID, trades, refunds, context);
        std::lock_guard<std::mutex> guard(m_lock);
        --m_reportsRunning;
    }
    return 1;
}

int CTessmorService::GetStatusReportsRunning() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_reportsRunning;
}

int CTessmorService::StatusThreadProc(void* parameter) {
    static_cast<CTessmorService*>(parameter)->RunStatusLoop();
    return 0;
}

void CTessmorService::RunStatusLoop() {
    CVarMemoryPoolCtrl* pool = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        pool = m_pool;
    }
    // An engine of its own, with its own timeout, lets a poll run while a long request holds
    // m_requestLock.
    CNetWorkEngine_PaymentServer engine;
    engine.Init(pool);
    engine.SetTimeout(kStatusTimeoutMs);
    // Starting at the threshold makes the first turn poll at once.
    m_turnCounter = kPollPeriod;
    while (m_statusRun == 1) {
        if (m_turnCounter >= kPollPeriod) {
            PollOnce(&engine);
            NotifyStatus();
            m_turnCounter = 0;
        } else {
            // The counter restarts at 0 after a poll and must climb back to kPollPeriod first.
            // With a period of 5 there would be five counting turns between two polls, so polls
            // would lie six waits apart.
            ++m_turnCounter;
        }
        StatusSleep(kTurnMs);
    }
    engine.Uninit();
}

// Copies what it needs under m_lock, asks the service without it, then stores the finding. When
// the service is not started it only sets the state to 0 and sends nothing; the loop reports
// either way.
int CTessmorService::PollOnce(CNetWorkEngine_PaymentServer* engine) {
    int started = 0, accountID = 0;
    unsigned port = 0, generation = 0;
    std::wstring sessionID, merchantID, address;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        started = m_started;
        accountID = m_accountID;
        sessionID = m_sessionID;
        merchantID = m_merchantID;
        address = m_serviceIP;
        port = m_servicePort;
        // Compared again after the request, to notice a start, logout or restore made in the
        // meantime.
        generation = m_stateGeneration;
        if (!started) {
            m_state = 0;
            return 1;
        }
    }
    // A month that begins while the service runs has its tables before the service's first trade in it.
    MakeMonthTables(merchantID);
    engine->SetServer(address, static_cast<int>(port), L"NULL", L"NULL");
    std::vector<std::wstring> trades, refunds;
    std::wstring status, serviceSession, serviceMerchant;
    int serviceAccount = 0;
    int code = 0;
    const int answered = engine->GetServiceStatus(accountID, sessionID, status, serviceAccount,
                                                  serviceSession, serviceMerchant, trades, refunds, &code);
    // 1 means the service runs for the expected account and merchant, 2 that it runs for another
    // account or merchant, 3 that it did not answer or gave a status other than "START". The
    // account is compared only after a good answer.
    int state = 1;
    if (!answered || status != L"START")
        state = 3;
    else if (serviceAccount != accountID || serviceMerchant != merchantID)
        state = 2;
    std::lock_guard<std::mutex> guard(m_lock);
    // The lists are replaced whatever the generation says; only the state is guarded by it.
    m_recentTrades = std::move(trades);
    m_recentRefunds = std::move(refunds);
    // A start or stop that happened while the request was under way has set the newer state.
    if (generation == m_stateGeneration)
        m_state = state;
    return 1;
}

// The common path of the requests below: it finds the account, runs the request on the shared
// engine and turns a failure code into text. error is untouched on success.
template <class Request> int CTessmorService::ForwardRequest(std::wstring& error, Request request) {
    if (m_engine == nullptr) {
        error = kTextNotReady;
        return 0;
    }
    int accountID = 0;
    std::wstring sessionID;
    OnlineAccount(accountID, sessionID);
    // Taken after OnlineAccount, so the account source does not run under it. It is held for the
    // whole request, so a slow one makes the others wait.
    std::lock_guard<std::mutex> requestGuard(m_requestLock);
    int code = 0;
    if (request(*m_engine, accountID, sessionID, &code))
        return 1;
    error = m_engine->GetResultText(code);
    return 0;
}

int CTessmorService::RefundTrade(std::wstring merchantID, std::wstring tradeNo, std::wstring tradeToken,
                                 std::wstring tradeDateTime, double refundAmount, int refundCurrency,
                                 std::wstring refundReason, std::wstring& refundNo, std::wstring& error) {
    // Capturing by reference is sound because ForwardRequest runs the request before it returns
    // and does not keep it. The same holds for the methods below.
    return ForwardRequest(error, [&](CNetWorkEngine_PaymentServer& engine, int accountID,
                                     const std::wstring& sessionID, int* code) {
        return engine.RefundTrade(accountID, sessionID, merchantID, tradeNo, tradeToken, tradeDateTime,
                                  refundAmount, refundCurrency, refundReason, refundNo, code);
    });
}

int CTessmorService::QueryTrade(std::wstring merchantID, std::wstring tradeNo, int& tradeStatus,
                                std::wstring& tradeLink, double& totalAmount, std::wstring& tradeToken,
                                std::wstring& tradeBuyer, std::wstring& error) {
    return ForwardRequest(error, [&](CNetWorkEngine_PaymentServer& engine, int accountID,
                                     const std::wstring& sessionID, int* code) {
        // The results are written straight into the caller's variables by the engine, so callers
        // should rely on them only when 1 is returned.
        return engine.QueryTrade(accountID, sessionID, merchantID, tradeNo, tradeStatus, tradeLink,
                                 totalAmount, tradeToken, tradeBuyer, code);
    });
}

int CTessmorService::DownloadBill(std::wstring merchantID, int billMethod, SYSTEMTIME billDate,
                                  std::wstring billSavePath, std::wstring& error) {
    return ForwardRequest(error, [&](CNetWorkEngine_PaymentServer& engine, int accountID,
                                     const std::wstring& sessionID, int* code) {
        // The shared engine stays locked until the download call returns, so refunds and queries
        // made meanwhile wait for it.
        return engine.DownloadBill(accountID, sessionID, merchantID, billMethod, billDate, billSavePath,
                                   code);
    });
}

int CTessmorService::SubmitTransfer(std::wstring merchantID, int transferPayMethod, double transferAmount,
                                    int transferType, int transferBankType, std::wstring transferAccount,
                                    std::wstring transferRealName, std::wstring transferDesc,
                                    std::wstring& transferResultDesc, std::wstring& transferNo,
                                    std::wstring& transferToken, std::wstring& error) {
    return ForwardRequest(error, [&](CNetWorkEngine_PaymentServer& engine, int accountID,
                                     const std::wstring& sessionID, int* code) {
        // The engine takes the number and token before the result description, while this method
        // lists the description first. All three are wide strings, so a mix-up would still
        // compile.
        return engine.SubmitTransfer(accountID, sessionID, merchantID, transferPayMethod, transferAmount,
                                     transferType, transferBankType, transferAccount, transferRealName,
                                     transferDesc, transferNo, transferToken, transferResultDesc, code);
    });
}

int CTessmorService::QueryTransfer(std::wstring merchantID, std::wstring transferNo,
                                   std::wstring& transferToken, std::wstring& transferDesc, int& transferType,
                                   int& transferBankType, std::wstring& transferAccount,
                                   std::wstring& transferRealName, double& transferAmount,
                                   int& transferPayMethod, int& transferExpire, SYSTEMTIME& transferBeginTime,
                                   SYSTEMTIME& transferEndinTime, int& transferStatus, std::wstring& error) {
    return ForwardRequest(error, [&](CNetWorkEngine_PaymentServer& engine, int accountID,
                                     const std::wstring& sessionID, int* code) {
        // Token and description stand side by side with the same type, as do account and real
        // name; keep their order when adding a field.
        return engine.QueryTransfer(accountID, sessionID, merchantID, transferNo, transferToken, transferDesc,
                                    transferType, transferBankType, transferAccount, transferRealName,
                                    transferAmount, transferPayMethod, transferExpire, transferBeginTime,
                                    transferEndinTime, transferStatus, code);
    });
}
