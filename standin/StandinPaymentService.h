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
    int Status() const {
        return states.empty() ? 51 : states[step < states.size() ? step : states.size() - 1];
    }
};

// Where the stand-in service reports what it did to trades and transfers; the place that will
// write them into the monthly tables. Called while the service answers a request.
class CStandinTradeSink {
public:
    virtual ~CStandinTradeSink() = default;
    virtual void TradeChanged(const StandinTrade& trade) = 0;
    virtual void TransferChanged(const StandinTransfer& transfer) = 0;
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
    void SetTradeSink(CStandinTradeSink* sink);
    // Called once after an exit command has been answered.
    void SetExitCallback(std::function<void()> callback);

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
};
