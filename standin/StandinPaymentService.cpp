/*
 * Plays a payment service that keeps logins, trades, refunds and transfers in memory and answers
 * the package commands about them. The base class calls Answer with its lock held; Answer has
 * Dispatch fill a separate package, passes it through the reply edits and then carries out the
 * scripted disturbances. A client logs in and starts a merchant before the trade, bill and
 * transfer commands work. Changed trades and transfers go to an optional sink, and one such sink
 * here writes them to monthly database tables. The public setters and getters take the same lock
 * and may be used while the server runs.
 */
#include "standin/StandinPaymentService.h"

#include "database/DataBaseCtrl.h"
#include "database/DataBaseTableCtrl.h"
#include "database/TradeInfoTable_X.h"
#include "database/TransferInfoTable_X.h"
#include "foundation/DateTimeHelpers.h"
#include "foundation/RandomText.h"
#include "foundation/TextHelpers.h"
#include "protocol/ZYKPackageCtrl.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

namespace {

// The getter's result is dropped in these three helpers, so callers cannot tell an absent field
// from an empty or zero one. They check for an empty text or a value that is not positive instead.
std::wstring Text(const CZYKPackageCtrl& package, const wchar_t* name) {
    std::wstring value;
    package.GetString(name, value);
    return value;
}

int Int(const CZYKPackageCtrl& package, const wchar_t* name) {
    int value = 0;
    package.GetInt(name, value);
    return value;
}

double Double(const CZYKPackageCtrl& package, const wchar_t* name) {
    double value = 0;
    package.GetDouble(name, value);
    return value;
}

// Pads to eight digits, so "RF" and 7 give RF00000007. A longer number is not cut, it only makes
// the text wider.
std::wstring Number(const wchar_t* prefix, int number) {
    wchar_t text[32];
    swprintf(text, 32, L"%ls%08d", prefix, number);
    return text;
}

// The result of MakeRandomText is not passed on; a caller that depends on the token checks for an
// empty text, as Login does.
std::wstring RandomToken() {
    std::wstring token;
    MakeRandomText(24, token, 3);
    return token;
}

bool SameDay(const SYSTEMTIME& a, const SYSTEMTIME& b) {
    return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay;
}

// The separator stands only between entries: A and B give "A#@1#B", one entry stands alone and an
// empty list gives an empty text.
std::wstring Join(const std::vector<std::wstring>& list) {
    std::wstring text;
    for (size_t i = 0; i < list.size(); ++i)
        text += (i == 0 ? L"" : L"#@1#") + list[i];
    return text;
}

// A time as the monthly tables keep it; a time never set reads as the start of 1970.
std::wstring TableTime(const SYSTEMTIME& time) {
    return time.wYear == 0 ? std::wstring(L"1970-01-01 00:00:00") : FormatDateTime(time, 0);
}

// Writes a row for the key or, when one exists, updates the listed fields of it.
int WriteOrUpdate(CDataBaseCtrl* connection, const std::wstring& tableName, const std::wstring& subName,
                  const std::wstring& keyColumn, const std::wstring& key, const CDataBaseTableValues& row,
                  const wchar_t* updateFields, const CDataBaseTableValues& update) {
    CDataBaseTableCtrl table;
    // Each step runs only while ok still holds, so a failure skips the rest, but Uninit below is
    // reached on every path.
    int ok = table.Init(connection, tableName, subName) && table.Open();
    int count = 0;
    const std::wstring condition = MonthEquals(keyColumn, key);
    ok = ok && table.Count(L"", L"", condition, &count);
    if (ok) {
        int identity = 0;
        // The count decides between insert and update. Nothing here makes the two steps atomic;
        // the service calls its sink under its lock, which keeps its own calls from overlapping.
        ok = count == 0 ? table.WriteRow(DataBaseAccessMode_SQL, &identity, row)
                        : table.UpdateBySQL(condition.c_str(), updateFields, update);
    }
    table.Uninit();
    return ok;
}

} // namespace

CStandinMonthTableSink::CStandinMonthTableSink(CDataBaseCtrl* connection) : m_connection(connection) {}

void CStandinMonthTableSink::TradeChanged(const StandinTrade& trade) {
    std::wstring tableName, subName;
    // The month comes from the trade's own time, not from today, so a later change of the trade
    // finds the table its row was first written to.
    CTradeInfoTable_X::MakeTableName(trade.merchantID, trade.tradeTime.wYear, trade.tradeTime.wMonth,
                                     tableName, subName);
    CTradeInfoTable_X month;
    // Opened and closed before any write, since WriteOrUpdate opens the table by itself. If this
    // fails, ok is 0, nothing is written and the failure is counted.
    int ok = month.Open(m_connection, tableName, subName);
    month.Close();
    const std::wstring time = TableTime(trade.tradeTime);
    // The values are matched to the columns by position alone, so the order and number of entries
    // must follow the table's column list.
    CDataBaseTableValues row = {trade.merchantID,
                                trade.tradeNo,
                                trade.tradeName,
                                L"",
                                L"",
                                L"",
                                L"",
                                L"",
                                trade.totalAmount,
                                0.0,
                                trade.totalAmount,
                                trade.currency,
                                L"127.0.0.1",
                                L"",
                                L"",
                                L"",
                                time,
                                time,
                                30,
                                1,
                                trade.payMethod,
                                L"",
                                trade.tradeStatus,
                                L"",
                                trade.tradeLink,
                                trade.totalAmount,
                                trade.tradeToken,
                                trade.tradeBuyer,
                                L"",
                                L""};
    // An existing row gets only a new TradeStatus. The other columns keep what the first write put
    // there, so a refund shows up in the table as a status change and nothing else.
    ok = ok && WriteOrUpdate(m_connection, tableName, subName, L"TradeNo", trade.tradeNo, row, L"TradeStatus",
                             {trade.tradeStatus});
    if (!ok)
        ++m_failures;
}

void CStandinMonthTableSink::TransferChanged(const StandinTransfer& transfer) {
    std::wstring tableName, subName;
    CTransferInfoTable_X::MakeTableName(transfer.merchantID, transfer.beginTime.wYear,
                                        transfer.beginTime.wMonth, tableName, subName);
    CTransferInfoTable_X month;
    int ok = month.Open(m_connection, tableName, subName);
    month.Close();
    // The table gets the state last reported to a client, not the one the script holds next, so it
    // does not run ahead of what queries have answered.
    const int status = transfer.reported;
    CDataBaseTableValues row = {transfer.merchantID,
                                transfer.transferNo,
                                transfer.payMethod,
                                transfer.amount,
                                transfer.desc,
                                transfer.type,
                                transfer.bankType,
                                transfer.account,
                                transfer.realName,
                                TableTime(transfer.beginTime),
                                TableTime(transfer.endTime),
                                transfer.expire,
                                transfer.transferToken,
                                status};
    // An update touches the end time and the status only, the two values that QueryTransfer
    // changes and the row holds.
    ok = ok && WriteOrUpdate(m_connection, tableName, subName, L"TransferNo", transfer.transferNo, row,
                             L"TransferEndinTime,TransferStatus", {TableTime(transfer.endTime), status});
    if (!ok)
        ++m_failures;
}

CStandinPaymentService::CStandinPaymentService() = default;

// Stops the server while this class is still whole. In the base destructor the maps and the
// overrides of Answer and ChooseCipher would already be gone, and a request still running would
// reach for them.
CStandinPaymentService::~CStandinPaymentService() {
    Stop();
}

// The cipher is the same for every command and identity, and Handle uses it for the request and
// for the reply.
void CStandinPaymentService::ChooseCipher(int, const std::wstring&, int& mode, std::wstring& key) {
    mode = 0;
    key.clear();
}

void CStandinPaymentService::BreakEcho(int command, CZYKPackageCtrl& reply) {
    std::wstring text;
    // Command 832 is checked by its trade number, so that is the field to alter; for other
    // commands the session is changed. T1 comes back as T1X.
    if (command == 832) {
        reply.GetString(L"TradeNo", text);
        reply.SetString(L"TradeNo", text + L"X");
        return;
    }
    reply.GetString(L"UserSessionID", text);
    reply.SetString(L"UserSessionID", text + L"X");
}

int CStandinPaymentService::Answer(const CZYKPackageCtrl& request, CZYKPackageCtrl& reply) {
    // These three are orders from the handlers to this method for one request. Without the reset,
    // a stall or a broken reply scripted for one request would also hit the next one.
    m_breakReply = 0;
    m_stallMillis = 0;
    m_closePort = 0;
    CZYKPackageCtrl filled;
    filled.Init();
    int status = Dispatch(request, filled);
    // The handlers fill a package of their own, so the edits see the finished set of fields before
    // anything reaches the real reply.
    m_edits.Apply(filled, reply);
    filled.Clear();
    filled.Uninit();
    // A broken reply is one whose command does not match the request: 836 is answered as 837. The
    // status and the fields stay as they were filled.
    if (m_breakReply)
        reply.SetCommand(request.GetCommand() + 1);
    // Sleeps with the lock held, so other packages, and the setters and getters too, wait until
    // the stall is over.
    if (m_stallMillis > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(m_stallMillis));
    // Runs after the stall but before the reply is packed and sent. The lock is held, so the
    // callback must not call methods of this class that take it.
    if (m_closePort && m_portCloseCallback)
        m_portCloseCallback();
    return status;
}

// An empty certificate turns the check off. With one set, each successful login replaces it by the
// renewed one.
void CStandinPaymentService::SetExpectedCertificate(const std::wstring& certificate) {
    std::lock_guard<std::mutex> guard(m_Mutex);
    m_expectedCertificate = certificate;
}

void CStandinPaymentService::AddTrade(const StandinTrade& trade) {
    std::lock_guard<std::mutex> guard(m_Mutex);
    m_trades[trade.tradeNo] = trade;
    // Adding a trade number again replaces the stored trade but enters the number in the recent
    // list a second time.
    NoteRecent(m_recentTrades, trade.tradeNo);
    if (m_sink != nullptr)
        m_sink->TradeChanged(trade);
}

// A script belongs to the receiving account and is read when a transfer is submitted. Transfers
// already stored keep their copied states, whether the script is later replaced or cleared.
void CStandinPaymentService::SetTransferScript(const std::wstring& account,
                                               const StandinTransferScript& script) {
    std::lock_guard<std::mutex> guard(m_Mutex);
    m_transferScripts[account] = script;
}

void CStandinPaymentService::ClearTransferScripts() {
    std::lock_guard<std::mutex> guard(m_Mutex);
    m_transferScripts.clear();
}

// The entries are used up one by one, one for each status command; when none is left, the real
// state is reported again.
void CStandinPaymentService::SetStatusScript(const std::vector<std::wstring>& script) {
    std::lock_guard<std::mutex> guard(m_Mutex);
    m_statusScript = script;
}

void CStandinPaymentService::SetPortCloseCallback(std::function<void()> callback) {
    std::lock_guard<std::mutex> guard(m_Mutex);
    m_portCloseCallback = std::move(callback);
}

// Takes no lock because SubmitTransfer calls it with the lock held, and the mutex is not
// recursive. The pointer leads into the map and is good only until the scripts change, so it must
// not be kept past the request.
const StandinTransferScript* CStandinPaymentService::ScriptFor(const std::wstring& account) const {
    auto it = m_transferScripts.find(account);
    return it == m_transferScripts.end() ? nullptr : &it->second;
}

void CStandinPaymentService::SetTransferStates(const std::vector<int>& states) {
    std::lock_guard<std::mutex> guard(m_Mutex);
    m_transferStates = states;
}

// Only the pointer is kept, so the sink has to outlive its use here or be replaced by null first.
// Trades added earlier are not sent to a new sink.
void CStandinPaymentService::SetTradeSink(CStandinTradeSink* sink) {
    std::lock_guard<std::mutex> guard(m_Mutex);
    m_sink = sink;
}

void CStandinPaymentService::SetExitCallback(std::function<void()> callback) {
    std::lock_guard<std::mutex> guard(m_Mutex);
    m_exitCallback = std::move(callback);
}

// Hands out a copy, so later refunds do not show in it. When the number is unknown, the caller's
// trade is left untouched.
int CStandinPaymentService::GetTrade(const std::wstring& tradeNo, StandinTrade& trade) {
    std::lock_guard<std::mutex> guard(m_Mutex);
    auto it = m_trades.find(tradeNo);
    if (it == m_trades.end())
        return 0;
    trade = it->second;
    return 1;
}

int CStandinPaymentService::GetTransfer(const std::wstring& transferNo, StandinTransfer& transfer) {
    std::lock_guard<std::mutex> guard(m_Mutex);
    auto it = m_transfers.find(transferNo);
    if (it == m_transfers.end())
        return 0;
    transfer = it->second;
    return 1;
}

int CStandinPaymentService::IsLoggedIn() {
    std::lock_guard<std::mutex> guard(m_Mutex);
    return m_loggedIn;
}

std::wstring CStandinPaymentService::StartedMerchant() {
    std::lock_guard<std::mutex> guard(m_Mutex);
    return m_merchantID;
}

// Logout does not clear this value, so it can still be read for the next login.
std::wstring CStandinPaymentService::RenewedCertificate() {
    std::lock_guard<std::mutex> guard(m_Mutex);
    return m_certificate;
}

std::filesystem::path CStandinPaymentService::BillFilePath(const std::filesystem::path& folder,
                                                           int billMethod, const SYSTEMTIME& day) {
    char name[64];
    // Method 2 gives the WECHATPAY name and any other the ALIPAY one. Month and day are
    // zero-padded, so the date is always written in the same eight-digit pattern.
    snprintf(name, sizeof(name), "%s_%04d%02d%02d.csv", billMethod == 2 ? "WECHATPAY" : "ALIPAY", day.wYear,
             day.wMonth, day.wDay);
    return folder / name;
}

void CStandinPaymentService::NoteRecent(std::vector<std::wstring>& list, const std::wstring& number) {
    // The oldest number stands first; the 21st entry pushes out the first, which leaves 20.
    list.push_back(number);
    if (list.size() > 20)
        list.erase(list.begin());
}

int CStandinPaymentService::SameAccount(const CZYKPackageCtrl& request) {
    return Int(request, L"UserAccountID") == m_accountID && Text(request, L"UserSessionID") == m_sessionID;
}

// The order of the checks sets the answer: 14 when nobody is logged in or no merchant is started,
// then 16 for another account, session or merchant. The result 3 means that the caller may go on.
int CStandinPaymentService::CheckStarted(const CZYKPackageCtrl& request, bool checkMerchant) {
    if (!m_loggedIn || m_merchantID.empty())
        return 14;
    if (!SameAccount(request))
        return 16;
    if (checkMerchant && Text(request, L"MerchantID") != m_merchantID)
        return 16;
    return 3;
}

int CStandinPaymentService::Dispatch(const CZYKPackageCtrl& request, CZYKPackageCtrl& reply) {
    // Every reply echoes the account, the session and the names the request carried.
    for (const wchar_t* name : {L"UserSessionID", L"MerchantID", L"TradeNo", L"TransferNo"}) {
        std::wstring value;
        // A name is echoed only when the request has it, so an absent field does not come back as
        // an empty one.
        if (request.GetString(name, value))
            reply.SetString(name, value);
    }
    int account = 0;
    if (request.GetInt(L"UserAccountID", account))
        reply.SetInt(L"UserAccountID", account);

    // A handler sets one of these only after a change that the sink should hear of. They point
    // into the maps, which is sound because the lock is held until the request ends.
    StandinTrade* changedTrade = nullptr;
    StandinTransfer* changedTransfer = nullptr;
    // Stays for a command that no case handles.
    int status = 10;
    switch (request.GetCommand()) {
    case 800:
        status = Login(request, reply);
        break;
    case 801:
        status = StartMerchant(request);
        break;
    case 802:
        status = Logout(request);
        break;
    case 888:
        status = 3;
        // This command asks for no login and no session. The callback runs under the lock and
        // before the reply is sent, so it should only signal the exit and not wait for the server
        // to stop.
        if (m_exitCallback)
            m_exitCallback();
        break;
    case 831:
        status = Status(reply);
        break;
    case 830:
        status = Refund(request, reply, changedTrade);
        break;
    case 832:
        status = QueryTrade(request, reply);
        break;
    case 834:
        status = DownloadBill(request);
        break;
    case 835:
        status = SubmitTransfer(request, reply, changedTransfer);
        break;
    case 836:
        status = QueryTransfer(request, reply, changedTransfer);
        break;
    default:
        break;
    }
    // The sink is told before Answer returns, so its work is done by the time the client has the
    // reply. A stall or a broken reply does not keep the change from it.
    if (m_sink != nullptr && changedTrade != nullptr)
        m_sink->TradeChanged(*changedTrade);
    if (m_sink != nullptr && changedTransfer != nullptr)
        m_sink->TransferChanged(*changedTransfer);
    return status;
}

int CStandinPaymentService::Login(const CZYKPackageCtrl& request, CZYKPackageCtrl& reply) {
    int account = Int(request, L"UserAccountID");
    std::wstring session = Text(request, L"UserSessionID");
    std::wstring mobile = Text(request, L"UserMobile");
    std::wstring certificate = Text(request, L"UserCertificat");
    if (account <= 0 || session.empty() || mobile.empty() || certificate.empty())
        return 15;
    if (!m_expectedCertificate.empty() && certificate != m_expectedCertificate)
        return 15;
    // Made before any state is touched, so a failure here leaves an earlier login as it was.
    std::wstring renewed = RandomToken();
    if (renewed.empty())
        return 4;
    // The same account may log in again and keep its started merchant; another account has to
    // start one anew. The session is replaced in both cases, so requests with the former session
    // get 16.
    if (m_loggedIn && account != m_accountID)
        m_merchantID.clear();
    m_loggedIn = 1;
    m_accountID = account;
    m_sessionID = session;
    m_mobile = mobile;
    m_certificate = renewed;
    // With the check in use, the certificate works once: the next login must bring the renewed one
    // from this reply.
    if (!m_expectedCertificate.empty())
        m_expectedCertificate = renewed;
    reply.SetString(L"UserCertificatNew", renewed);
    return 3;
}

int CStandinPaymentService::StartMerchant(const CZYKPackageCtrl& request) {
    if (!m_loggedIn)
        return 15;
    if (!SameAccount(request))
        return 16;
    std::wstring merchant = Text(request, L"MerchantID");
    if (merchant.empty())
        return 11;
    // Any name that is not empty is accepted, and a second start simply switches over. Trades and
    // transfers of the former merchant are then answered as not found, with 13 and 21.
    m_merchantID = merchant;
    return 3;
}

int CStandinPaymentService::Logout(const CZYKPackageCtrl& request) {
    if (!m_loggedIn)
        return 15;
    if (!SameAccount(request))
        return 16;
    // Only the login is forgotten. Trades, transfers and the expected certificate stay, so a later
    // login finds them again.
    m_loggedIn = 0;
    m_accountID = 0;
    m_sessionID.clear();
    m_mobile.clear();
    m_merchantID.clear();
    return 3;
}

int CStandinPaymentService::Status(CZYKPackageCtrl& reply) {
    // Needs no login: a client may ask at any time and learns STOP, LOGIN or START from it.
    std::wstring state = !m_loggedIn ? L"STOP" : m_merchantID.empty() ? L"LOGIN" : L"START";
    // The script alters these copies, so a false answer does not disturb the real login.
    int account = m_accountID;
    std::wstring merchant = m_merchantID;
    if (!m_statusScript.empty()) {
        const std::wstring scripted = m_statusScript.front();
        // The entry is removed before it is looked at, so an unknown word also uses up one query
        // and leaves the real state in the reply.
        m_statusScript.erase(m_statusScript.begin());
        if (scripted == L"STOP") {
            state = L"STOP";
        } else if (scripted == L"OTHER-MERCHANT") {
            state = L"START";
            merchant += L"X";
        } else if (scripted == L"OTHER-ACCOUNT") {
            state = L"START";
            // Account 7 is reported as 8, while the session in the reply stays the real one.
            account += 1;
        } else if (scripted == L"BROKEN") {
            m_breakReply = 1;
        }
    }
    reply.SetString(L"ServiceStatus", state);
    reply.SetInt(L"ServiceUserAccountID", account);
    reply.SetString(L"ServiceUserSessionID", m_sessionID);
    reply.SetString(L"ServiceMerchantID", merchant);
    // Tests the reported state, not the real one, so a scripted STOP leaves the lists out and a
    // scripted START for another account or merchant includes them.
    if (state == L"START") {
        reply.SetString(L"RecentTradeNoList", Join(m_recentTrades));
        reply.SetString(L"RecentRefundNoList", Join(m_recentRefunds));
    }
    return 3;
}

int CStandinPaymentService::Refund(const CZYKPackageCtrl& request, CZYKPackageCtrl& reply,
                                   StandinTrade*& changed) {
    int status = CheckStarted(request, true);
    if (status != 3)
        return status;
    auto it = m_trades.find(Text(request, L"TradeNo"));
    // A trade of another merchant is answered just like one that does not exist.
    if (it == m_trades.end() || it->second.merchantID != m_merchantID)
        return 13;
    StandinTrade& trade = it->second;
    double amount = Double(request, L"RefundAmount");
    // Half a cent of margin absorbs rounding of the doubles: for a total of 10.00 a refund of
    // 10.004 passes and 10.01 does not. Only status 13 can be refunded and the refund sets 21, so
    // a second one gets 4 even if the first was partial.
    if (trade.tradeStatus != 13 || amount <= 0 || amount > trade.totalAmount + 0.005)
        return 4;
    // The number is drawn after all checks, so refused refunds use none up. Transfers share the
    // counter, so an RF and a TF number do not have the same digits.
    trade.refundNo = Number(L"RF", m_nextNumber++);
    trade.refundAmount = amount;
    trade.refundReason = Text(request, L"RefundReason");
    trade.tradeStatus = 21;
    NoteRecent(m_recentRefunds, trade.refundNo);
    reply.SetString(L"RefundNo", trade.refundNo);
    changed = &trade;
    return 3;
}

int CStandinPaymentService::QueryTrade(const CZYKPackageCtrl& request, CZYKPackageCtrl& reply) {
    int status = CheckStarted(request, true);
    if (status != 3)
        return status;
    auto it = m_trades.find(Text(request, L"TradeNo"));
    if (it == m_trades.end() || it->second.merchantID != m_merchantID)
        return 13;
    const StandinTrade& trade = it->second;
    reply.SetInt(L"TradeStatus", trade.tradeStatus);
    reply.SetString(L"TradeLink", trade.tradeLink);
    reply.SetDouble(L"TotalAmount", trade.totalAmount);
    reply.SetString(L"TradeToken", trade.tradeToken);
    reply.SetString(L"TradeBuyer", trade.tradeBuyer);
    return 3;
}

int CStandinPaymentService::DownloadBill(const CZYKPackageCtrl& request) {
    int status = CheckStarted(request, true);
    if (status != 3)
        return status;
    int method = Int(request, L"BillMethod");
    SYSTEMTIME day{};
    std::filesystem::path folder(WideToUtf8(Text(request, L"BillSavePath")));
    std::error_code error;
    // All inputs are checked before a file is touched. The error code passed to is_directory keeps
    // a file system error from being thrown; it counts as no directory.
    if ((method != 1 && method != 2) || !request.GetDateTime(L"BillDate", day) || !folder.is_absolute() ||
        !std::filesystem::is_directory(folder, error))
        return 11;
    std::vector<const StandinTrade*> rows;
    for (const auto& [number, trade] : m_trades) {
        if (trade.merchantID == m_merchantID && trade.payMethod == method && SameDay(trade.tradeTime, day))
            rows.push_back(&trade);
    }
    // A day without matching trades is answered here, before the file is opened, so no bill with
    // only a heading is written and an older file stays.
    if (rows.empty())
        return 20;
    // Repeating the request for the same method and day replaces the file.
    std::ofstream file(BillFilePath(folder, method, day), std::ios::binary | std::ios::trunc);
    if (!file)
        return 4;
    file << "TradeNo,TradeToken,TradeTime,TotalAmount,TradeStatus,RefundNo,RefundAmount\n";
    for (const StandinTrade* trade : rows) {
        char amounts[64];
        // The row is built in pieces around the refund number: 12.5, status 21 and RF00000001 with
        // 12.5 refunded end the row as "12.50,21,RF00000001,12.50".
        snprintf(amounts, sizeof(amounts), "%.2f,%d,", trade->totalAmount, trade->tradeStatus);
        char refund[32];
        snprintf(refund, sizeof(refund), ",%.2f\n", trade->refundAmount);
        file << WideToUtf8(trade->tradeNo) << ',' << WideToUtf8(trade->tradeToken) << ','
             << WideToUtf8(FormatDateTime(trade->tradeTime, 0)) << ',' << amounts
             << WideToUtf8(trade->refundNo) << refund;
    }
    return file.good() ? 3 : 4;
}

int CStandinPaymentService::SubmitTransfer(const CZYKPackageCtrl& request, CZYKPackageCtrl& reply,
                                           StandinTransfer*& changed) {
    int status = CheckStarted(request, true);
    if (status != 3)
        return status;
    StandinTransfer transfer;
    transfer.merchantID = m_merchantID;
    transfer.payMethod = Int(request, L"TransferPayMethod");
    transfer.amount = Double(request, L"TransferAmount");
    transfer.type = Int(request, L"TransferType");
    transfer.bankType = Int(request, L"TransferBankType");
    transfer.account = Text(request, L"TransferAccount");
    transfer.realName = Text(request, L"TransferRealName");
    transfer.desc = Text(request, L"TransferDesc");
    if (transfer.account.empty() || transfer.amount <= 0 ||
        (transfer.payMethod != 1 && transfer.payMethod != 2)) {
        reply.SetString(L"TransferResultDesc", L"转账参数错误");
        return 11;
    }
    // The limit itself is already refused: with a limit of 500, 499.99 passes and 500 does not.
    // This comes before the script, so such a refusal is not stalled.
    if (transfer.amount >= m_transferLimit.load()) {
        reply.SetString(L"TransferResultDesc", L"账户余额不足");
        return 4;
    }
    const StandinTransferScript* script = ScriptFor(transfer.account);
    if (script != nullptr) {
        // Set before the scripted status is looked at, so a transfer refused by the script can
        // also stall or close the port.
        m_stallMillis = script->stallMillis;
        m_closePort = script->closePortAfter;
        if (script->submitStatus != 3) {
            reply.SetString(L"TransferResultDesc", script->resultDesc);
            return script->submitStatus;
        }
        // When the script wants no usable answer, the transfer is still stored and reported to the
        // sink; only the reply is spoiled. The client then cannot tell from it that the transfer
        // exists.
        m_breakReply = script->submitAnswered ? 0 : 1;
    }
    transfer.transferNo = Number(L"TF", m_nextNumber++);
    transfer.transferToken = RandomToken();
    // The states are copied into the transfer, so each transfer runs through its own list and a
    // later SetTransferStates affects new ones only.
    transfer.states = script != nullptr && !script->states.empty() ? script->states : m_transferStates;
    GetNowTime(transfer.beginTime);
    // The pointer handed to the caller has to lead to the entry in the map, since the local
    // transfer is gone when this method returns.
    auto& stored = m_transfers[transfer.transferNo] = transfer;
    reply.SetString(L"TransferNo", stored.transferNo);
    reply.SetString(L"TransferToken", stored.transferToken);
    reply.SetString(L"TransferResultDesc",
                    script != nullptr && !script->resultDesc.empty() ? script->resultDesc : L"转账已受理");
    changed = &stored;
    return 3;
}

int CStandinPaymentService::QueryTransfer(const CZYKPackageCtrl& request, CZYKPackageCtrl& reply,
                                          StandinTransfer*& changed) {
    int status = CheckStarted(request, true);
    if (status != 3)
        return status;
    auto it = m_transfers.find(Text(request, L"TransferNo"));
    if (it == m_transfers.end() || it->second.merchantID != m_merchantID)
        return 21;
    StandinTransfer& transfer = it->second;
    // Read before the step moves on, so the first query gets the first state. With three states
    // the step goes 0, 1, 2 and then stays, and the last state is repeated for every later query.
    int state = transfer.Status();
    if (transfer.step + 1 < transfer.states.size())
        ++transfer.step;
    // The step has already moved, so the next query gets the following state. The reported state
    // is kept and changed stays null, so the sink hears nothing of this query.
    if (state == 0) { // a scripted query without a usable answer
        m_breakReply = 1;
        return 3;
    }
    transfer.reported = state;
    // The end time is set once, at the first answered state other than 51, and later queries
    // return the same time. A year of 0 means that it is not set yet.
    if (state != 51 && transfer.endTime.wYear == 0)
        GetNowTime(transfer.endTime);
    reply.SetString(L"TransferToken", transfer.transferToken);
    reply.SetString(L"TransferDesc", transfer.desc);
    reply.SetInt(L"TransferType", transfer.type);
    reply.SetInt(L"TransferBankType", transfer.bankType);
    reply.SetString(L"TransferAccount", transfer.account);
    reply.SetString(L"TransferRealName", transfer.realName);
    reply.SetDouble(L"TransferAmount", transfer.amount);
    reply.SetInt(L"TransferPayMethod", transfer.payMethod);
    reply.SetInt(L"TransferExpire", transfer.expire);
    reply.SetDateTime(L"TransferBeginTime", transfer.beginTime);
    // The field is left out until there is an end time, so a client must be ready for a reply
    // without it.
    if (transfer.endTime.wYear != 0)
        reply.SetDateTime(L"TransferEndinTime", transfer.endTime);
    reply.SetInt(L"TransferStatus", state);
    changed = &transfer;
    return 3;
}
