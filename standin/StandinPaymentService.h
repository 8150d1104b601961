#pragma once

#include "foundation/WinTypes.h"
#include "standin/StandinPackageServer.h"
#include "standin/StandinReplyEdits.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// A trade as the stand-in payment service keeps it.
struct StandinTrade {
    std::wstring merchantID;
    std::wstring tradeNo;
    std::wstring tradeName;
    std::wstring tradeToken;
    std::wstring tradeLink;
    std::wstring tradeBuyer;
    int payMethod = 1;    // 1 Alipay, 2 WeChat Pay, 3 PayPal
    int tradeStatus = 13; // 13 paid, 21 refunding
    double totalAmount = 0;
    int currency = 0;
    SYSTEMTIME tradeTime{};
    std::wstring refundNo; // set by a refund
    double refundAmount = 0;
    std::wstring refundReason;
};

// A balance transfer as the stand-in payment service keeps it. Each query moves it one step along
// its scripted states; the last state stays.
struct StandinTransfer {
    std::wstring merchantID;
    std::wstring transferNo;
    std::wstring transferToken;
    int payMethod = 1;
    double amount = 0;
    int type = 1;
    int bankType = 0;
    std::wstring account;
    std::wstring realName;
    std::wstring desc;
    int expire = 10;
    SYSTEMTIME beginTime{};
    SYSTEMTIME endTime{};
    std::vector<int> states;
    size_t step = 0;
    int reported = 51; // the state the last answered query gave (51 after the submission)
    int Status() const {
        return states.empty() ? 51 : states[step < states.size() ? step : states.size() - 1];
    }
};

// How the service answers the submission and the queries of one transfer, chosen by the
// transfer's account.
struct StandinTransferScript {
    int submitStatus = 3;    // 3 accepts; any other status refuses the transfer with resultDesc
    std::wstring resultDesc; // TransferResultDesc of the submission's answer (empty: the service's own)
    std::vector<int> states; // states of the queries, the last one stays (empty: the service's default);
                             // a 0 answers that query with a broken reply
    int submitAnswered = 1;  // 0: the transfer is taken but its submission gets a broken reply
    int stallMillis = 0;     // the submission's answer is held back this long
    int closePortAfter = 0;  // 1: once the submission is answered the service stops listening
};

// Where the stand-in service reports what it did to trades and transfers. Called while the
// service answers a request (or adds a trade), under its lock.
class CStandinTradeSink {
public:
    virtual ~CStandinTradeSink() = default;
    virtual void TradeChanged(const StandinTrade& trade) = 0;
    virtual void TransferChanged(const StandinTransfer& transfer) = 0;
};

class CDataBaseCtrl;

// The trade sink of the real service: writes each trade (a refund changes its state) and each
// transfer into the merchant's monthly tables of the console's database, creating a month's table
// when it is missing. The month is that of the trade's time or the transfer's submission.
class CStandinMonthTableSink : public CStandinTradeSink {
public:
    // connection: an open connection to the console's database; not owned.
    explicit CStandinMonthTableSink(CDataBaseCtrl* connection);
    void TradeChanged(const StandinTrade& trade) override;
    void TransferChanged(const StandinTransfer& transfer) override;
    // Writes that failed so far.
    int Failures() const { return m_failures.load(); }

private:
    CDataBaseCtrl* m_connection;
    std::atomic<int> m_failures{0};
};

// The local payment service BrisqPayService as a loopback stand-in: service login, merchant start,
// status with the recent trade and refund numbers, logout, exit, and the money commands (refund,
// trade query, bill download into a folder, transfer submit and query). Requests travel unciphered.
// Requests are answered one at a time.
class CStandinPaymentService : public CStandinPackageServer {
public:
    CStandinPaymentService();
    ~CStandinPaymentService() override;

    CStandinReplyEdits& Edits() { return m_edits; }

    // Only this certificate logs in (empty: any non-empty certificate does).
    void SetExpectedCertificate(const std::wstring& certificate);
    void AddTrade(const StandinTrade& trade);
    // States that each new transfer goes through on the queries that follow its submission.
    void SetTransferStates(const std::vector<int>& states);
    // Submissions of this amount or more are refused with 4 and a description.
    void SetTransferLimit(double amount) { m_transferLimit = amount; }
    // The script of the transfers to this account (replaces an earlier one).
    void SetTransferScript(const std::wstring& account, const StandinTransferScript& script);
    void ClearTransferScripts();
    // What the next status requests answer, one entry each, before the true state again: "STOP"
    // (the service does not serve), "OTHER-MERCHANT" and "OTHER-ACCOUNT" (it serves someone
    // else), "BROKEN" (a reply of another command), anything else the true state.
    void SetStatusScript(const std::vector<std::wstring>& script);
    void SetTradeSink(CStandinTradeSink* sink);
    // Called once after an exit command has been answered.
    void SetExitCallback(std::function<void()> callback);
    // Called when a transfer script asks the service to stop listening.
    void SetPortCloseCallback(std::function<void()> callback);

    int GetTrade(const std::wstring& tradeNo, StandinTrade& trade);
    int GetTransfer(const std::wstring& transferNo, StandinTransfer& transfer);
    int IsLoggedIn();
    std::wstring StartedMerchant();
    std::wstring RenewedCertificate();

    // The bill file that command 834 writes into a folder for a pay method and day.
    static std::filesystem::path BillFilePath(const std::filesystem::path& folder, int billMethod,
                                              const SYSTEMTIME& day);

protected:
    void ChooseCipher(int command, const std::wstring& identity, int& mode, std::wstring& key) override;
    int Answer(const CZYKPackageCtrl& request, CZYKPackageCtrl& reply) override;
    void BreakEcho(int command, CZYKPackageCtrl& reply) override;

private:
    int Dispatch(const CZYKPackageCtrl& request, CZYKPackageCtrl& reply);
    // Each gives the reply status; they run under the server's lock.
    int Login(const CZYKPackageCtrl& request, CZYKPackageCtrl& reply);
    int StartMerchant(const CZYKPackageCtrl& request);
    int Logout(const CZYKPackageCtrl& request);
    int Status(CZYKPackageCtrl& reply);
    int Refund(const CZYKPackageCtrl& request, CZYKPackageCtrl& reply, StandinTrade*& changed);
    int QueryTrade(const CZYKPackageCtrl& request, CZYKPackageCtrl& reply);
    int DownloadBill(const CZYKPackageCtrl& request);
    int SubmitTransfer(const CZYKPackageCtrl& request, CZYKPackageCtrl& reply, StandinTransfer*& changed);
    int QueryTransfer(const CZYKPackageCtrl& request, CZYKPackageCtrl& reply, StandinTransfer*& changed);
    // 14 when no merchant is started, 16 when the request names another account, session or
    // merchant; 3 otherwise.
    int CheckStarted(const CZYKPackageCtrl& request, bool checkMerchant);
    // The script of a transfer's account, or null.
    const StandinTransferScript* ScriptFor(const std::wstring& account) const;
    int SameAccount(const CZYKPackageCtrl& request);
    void NoteRecent(std::vector<std::wstring>& list, const std::wstring& number);

    CStandinReplyEdits m_edits;
    int m_loggedIn = 0;
    int m_accountID = 0;
    std::wstring m_sessionID;
    std::wstring m_mobile;
    std::wstring m_certificate;
    std::wstring m_expectedCertificate;
    std::wstring m_merchantID;
    std::map<std::wstring, StandinTrade> m_trades;
    std::map<std::wstring, StandinTransfer> m_transfers;
    std::vector<std::wstring> m_recentTrades;
    std::vector<std::wstring> m_recentRefunds;
    std::vector<int> m_transferStates{51, 53};
    std::atomic<double> m_transferLimit{1e12};
    int m_nextNumber = 1;
    CStandinTradeSink* m_sink = nullptr;
    std::function<void()> m_exitCallback;
    std::function<void()> m_portCloseCallback;
    std::map<std::wstring, StandinTransferScript> m_transferScripts;
    std::vector<std::wstring> m_statusScript;
    // Set by Dispatch: the reply must carry another command (a broken reply), the reply is held
    // back this long, the port closes after the reply.
    int m_breakReply = 0;
    int m_stallMillis = 0;
    int m_closePort = 0;
};
