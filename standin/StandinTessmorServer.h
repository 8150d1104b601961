#pragma once

#include "standin/StandinPackageServer.h"
#include "standin/StandinReplyEdits.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

// The operator's cloud server on loopback, with its state in memory: console bindings, merchants,
// pay channels, products, promotions, profit-sharing rules, the three kinds of notification actions
// (listed in pages), the public service configuration, service packages and task orders. Requests
// travel in the cipher of the session that the account server handed to the console identity
// (commands 3 and 4 unciphered), and every command but 3 needs a login session the account server
// issued: else 20.
class CStandinAccountAuthServer;

class CStandinTessmorServer : public CStandinPackageServer {
public:
    // The cipher of an identity's key exchange; 0 when it has none.
    using CryptSource = std::function<int(const std::wstring& identity, int& mode, std::wstring& key)>;
    // 1 when the account server logged this account in under this session id.
    using LoginSource = std::function<int(int accountId, const std::wstring& sessionId)>;

    CStandinTessmorServer();
    ~CStandinTessmorServer() override;

    // Where sessions come from; without a source, the ones given to Accept... below are used.
    void SetSessionSources(CryptSource crypt, LoginSource login);
    // Accepts exactly the key exchanges and logins that this account server holds at the time of
    // each request. The account server must outlive this server's requests (stop this one first).
    void UseSessionsOf(CStandinAccountAuthServer& account);
    void AcceptCryptSession(const std::wstring& identity, int mode, const std::wstring& key);
    void AcceptLogin(int accountId, const std::wstring& sessionId);

    void AddServiceConfig(const std::wstring& name, const std::wstring& value);
    // Twelve field texts of one package record, joined as the list carries them.
    void AddServicePackage(const std::vector<std::wstring>& fields);
    CStandinReplyEdits& Edits() { return m_Edits; }
    // Puts a record on the server as its owner's console would have added it (trial data): kind
    // "Merchant" (key: the merchant id), "PayChannel" (key: merchant id + "#" + method) or a listed
    // kind ("Product", ... ; key: its id), with the fields as the lists carry them.
    void PutRecord(const std::wstring& kind, int owner, const std::wstring& merchantID,
                   const std::wstring& key, const std::map<std::wstring, std::wstring>& fields);

    // State for tests: the fields of a stored record by kind ("Merchant", "Product", "Promotion",
    // "TradeSettle", "MailAction", "HttpAction", "SmsgAction", "PayChannel", "TaskOrder") and id.
    int GetRecord(const std::wstring& kind, const std::wstring& id,
                  std::map<std::wstring, std::wstring>& fields);
    int RecordCount(const std::wstring& kind);
    // Refuses every logged-in request of the command with the status before anything is changed
    // (0 takes the refusal back), as the operator's server refuses a request it does not carry out.
    void RefuseCommand(int command, int status);
    int IsBound(const std::wstring& identity);

protected:
    void ChooseCipher(int command, const std::wstring& identity, int& mode, std::wstring& key) override;
    int Answer(const CZYKPackageCtrl& request, CZYKPackageCtrl& reply) override;
    void BreakEcho(int command, CZYKPackageCtrl& reply) override;

private:
    using Fields = std::map<std::wstring, std::wstring>;
    struct Record {
        int owner = 0;
        std::wstring merchantID;
        Fields fields;
    };
    int Dispatch(const CZYKPackageCtrl& request, const Fields& in, CZYKPackageCtrl& reply);
    int MerchantOf(int account, const std::wstring& merchantID);
    std::wstring NextID(const wchar_t* prefix);

    CStandinReplyEdits m_Edits;
    CryptSource m_Crypt;
    LoginSource m_Login;
    std::map<std::wstring, std::pair<int, std::wstring>> m_CryptSessions;
    std::set<std::pair<int, std::wstring>> m_Logins;
    std::map<std::wstring, int> m_Bindings;
    // kind -> id -> record, ids in creation order through the counter.
    std::map<std::wstring, std::map<std::wstring, Record>> m_Records;
    std::vector<std::wstring> m_Config;
    std::vector<std::wstring> m_Packages;
    std::map<int, int> m_Refusals;
    int m_Next = 1;
};
