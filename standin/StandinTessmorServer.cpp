/*
 * Keeps merchants, their settings and task orders in memory and answers the commands that create,
 * change, list and remove them. Answer renders the request's fields to text and passes them to
 * Dispatch, which checks the session, the login and any set refusal before it touches a record;
 * the reply then goes through the field edits. Records sit in m_Records by kind and key, and lists
 * travel as one text with "#@1#" between fields and "#@2#" between records. Commands for similar
 * kinds share one table-driven loop. Status 3 means success.
 */
#include "standin/StandinTessmorServer.h"

#include "foundation/DateTimeHelpers.h"
#include "foundation/TextHelpers.h"
#include "protocol/ZYKPackageCtrl.h"
#include "standin/StandinAccountAuthServer.h"

#include <cstring>

namespace {

// The package has no getter for floats: read one from the unciphered wire form.
int ReadFloat(const CZYKPackageCtrl& package, const std::wstring& name, float& value) {
    // The first Pack has no buffer and only yields the size; the second fills the bytes. Mode 0
    // without a key keeps the fields readable.
    size_t size = 0;
    package.Pack(nullptr, 0, size, 0, L"");
    std::vector<uint8_t> bytes(size);
    if (!package.Pack(bytes.data(), bytes.size(), size, 0, L""))
        return 0;
    std::string wanted = WideToNarrow(name);
    // Fields lie between the header and the last 8 bytes. Each is a type byte, a name ending in
    // zero, a 4-byte length, the value and 2 more bytes: a float named "Rate" takes 1 + 5 + 4 + 4
    // + 2 = 16 bytes.
    size_t pos = CZYKPackageCtrl::kHeaderSize, end = size - 8;
    while (pos < end) {
        int type = bytes[pos++];
        std::string paramName(reinterpret_cast<const char*>(&bytes[pos]));
        pos += paramName.size() + 1;
        uint32_t length = 0;
        std::memcpy(&length, &bytes[pos], 4);
        pos += 4;
        if (type == 7 && paramName == wanted && length == 4) {
            // memcpy because the value can start at an odd offset. When no field matches, value
            // keeps what the caller put there.
            std::memcpy(&value, &bytes[pos], 4);
            return 1;
        }
        pos += length + 2;
    }
    return 0;
}

std::wstring Format(const wchar_t* format, double value) {
    wchar_t text[64];
    swprintf(text, 64, format, value);
    return text;
}

// Every request field as the text a list record carries.
std::map<std::wstring, std::wstring> RenderFields(const CZYKPackageCtrl& request) {
    std::map<std::wstring, std::wstring> fields;
    std::wstring name;
    int type = 0;
    // A field of a type without a case, binary among them, still gets an entry, with empty text,
    // so a count on the map tells whether the request had it.
    for (int i = 0; request.GetParamAt(i, name, type); ++i) {
        std::wstring text;
        int n = 0;
        double d = 0;
        float f = 0;
        SYSTEMTIME t{};
        switch (type) {
        case 0:
            request.GetBool(name, n);
            text = n ? L"true" : L"false";
            break;
        case 1:
            request.GetString(name, text);
            break;
        case 2:
            request.GetDateTime(name, t);
            text = FormatDateTime(t, 0);
            break;
        case 6:
            request.GetInt(name, n);
            text = std::to_wstring(n);
            break;
        case 7:
            ReadFloat(request, name, f);
            // Seven significant digits hide the rounding of a float: 0.1f prints as 0.1, not as
            // 0.1000000015.
            text = Format(L"%.7g", f);
            break;
        case 10:
            request.GetDouble(name, d);
            // Amounts are kept with two decimals, so 12.5 is stored and listed as "12.50", and
            // finer digits are gone when a later query turns the text back into a double.
            text = Format(L"%.2f", d);
            break;
        default:
            break;
        }
        fields[name] = text;
    }
    return fields;
}

// Record keys of numeric ids sort in creation order.
std::wstring Padded(int number) {
    wchar_t text[16];
    // Keys are compared as text, where "100" would come before "42"; as 0000000042 and 0000000100
    // they sort by number.
    swprintf(text, 16, L"%010d", number);
    return text;
}

// Only lists use this code; the stored record keeps the number the client sent. A value outside 1
// to 3 becomes the text "NULL".
std::wstring PayMethodCode(const std::wstring& number) {
    if (number == L"1")
        return L"ALP";
    if (number == L"2")
        return L"WXP";
    if (number == L"3")
        return L"PPP";
    return L"NULL";
}

// One row describes a kind of record that has the same four operations, so Dispatch needs no code
// per kind. With intId the id is a number that travels as an int and is padded to form the key;
// otherwise the id is text, built from prefix, and is the key itself.
struct Kind {
    const wchar_t* name;
    int add, modify, remove, list;
    const wchar_t* idName;
    bool intId;
    const wchar_t* listName;
    // The fields of a list record in the sequence they are sent. A record has no field names in
    // it, so moving an entry shifts what a client reads.
    std::vector<const wchar_t*> order;
    bool paged;
    const wchar_t* prefix; // of new text ids
};

const std::vector<Kind>& Kinds() {
    // Built on the first call and kept. Dispatch tries its fixed commands before this table, so a
    // row must not reuse one of their numbers, and two rows must not share one.
    static const std::vector<Kind> kinds = {
        {L"Product",
         30,
         31,
         32,
         33,
         L"ProductID",
         false,
         L"ProductInfoList",
         {L"MerchantID", L"ProductID", L"ProductName", L"ProductDesc", L"ProductPrice", L"ProductParam",
          L"ProductStatus"},
         false,
         L"P"},
        {L"Promotion",
         107,
         108,
         109,
         110,
         L"PromotionID",
         false,
         L"PromotionInfoList",
         {L"PromotionID", L"PromotionName", L"PromotionPriority", L"PromotionBeginTime",
          L"PromotionEndinTime", L"PromotionCondition", L"PromotionDiscount", L"PromotionStatus",
          L"MerchantID"},
         false,
         L"PM"},
        {L"TradeSettle",
         125,
         126,
         127,
         128,
         L"TradeSettleID",
         false,
         L"TradeSettleInfoList",
         {L"TradeSettleID", L"TradeSettleName", L"TradeSettleDesc", L"TradeSettleCondition",
          L"TradeSettlePayMethod", L"TradeSettleRecvConfig", L"TradeSettleStatus", L"MerchantID"},
         false,
         L"TS"},
        {L"MailAction",
         40,
         41,
         42,
         43,
         L"MailActionInfoID",
         true,
         L"MailActionInfoList",
         {L"MailActionInfoID", L"MailActionName", L"MailActionStep", L"MailActionPriority",
          L"MailActionStatus", L"MailServerProtocol", L"MailServerIP", L"MailServerPort",
          L"MailServerUserName", L"MailServerUserPass", L"MailSenderName", L"MailSenderAddress",
          L"MailRecverName", L"MailRecverAddress", L"MailTitle", L"MailContent", L"MerchantID"},
         true,
         L""},
        {L"HttpAction",
         50,
         51,
         52,
         53,
         L"HttpActionInfoID",
         true,
         L"HttpActionInfoList",
         {L"HttpActionInfoID", L"HttpActionName", L"HttpActionStep", L"HttpActionPriority",
          L"HttpActionStatus", L"HttpServerProtocol", L"HttpServerIP", L"HttpServerPort",
          L"HttpServerUserName", L"HttpServerUserPass", L"HttpAction", L"HttpSignMode", L"HttpFormat",
          L"HttpBodyInfo", L"HttpTryMaxCount", L"HttpTryInterval", L"MerchantID"},
         true,
         L""},
        {L"SmsgAction",
         60,
         61,
         62,
         63,
         L"SmsgActionInfoID",
         true,
         L"SmsgActionInfoList",
         {L"SmsgActionInfoID", L"SmsgActionName", L"SmsgActionStep", L"SmsgActionPriority",
          L"SmsgActionStatus", L"SmsgPhoneNumber", L"SmsgTemplateCode", L"SmsgPreviewText", L"SmsgSignName",
          L"SmsgCondition", L"SmsgCustomParam", L"MerchantID"},
         true,
         L""},
    };
    return kinds;
}

// The order counts: the merchant list sends the first seven entries, which leaves out the two keys
// at the end. Modify and query use the full array.
const wchar_t* const kMerchantTexts[] = {L"MerchantName",       L"MerchantDesc",       L"MerchantType",
                                         L"MerchantPhone",      L"MerchantEmail",      L"MerchantAddress",
                                         L"MerchantCreditCode", L"MerchantPrivateKey", L"MerchantPublicKey"};

const wchar_t* const kQualyTexts[] = {L"CompanyName",        L"CompanyOwner",        L"CompanyAddress",
                                      L"CompanyLicense",     L"CompanyCreditCode",   L"CompanyBankName",
                                      L"CompanyBankAccount", L"CompanyLicenseImage", L"CompanyOwner1Image",
                                      L"CompanyOwner2Image", L"ContactName",         L"ContactMail",
                                      L"ContactPhone",       L"ContactAddress",      L"ServicePackageKey"};

// Puts the separator between items only: "a" and "b" with "#" give "a#b", a single item comes back
// as it is and an empty list gives empty text.
std::wstring Join(const std::vector<std::wstring>& items, const wchar_t* separator) {
    std::wstring text;
    for (size_t i = 0; i < items.size(); ++i)
        text += (i == 0 ? L"" : separator) + items[i];
    return text;
}

} // namespace

CStandinTessmorServer::CStandinTessmorServer() {
    AddServiceConfig(L"TessmorWebset", L"http://127.0.0.1/");
    AddServicePackage({L"1", L"资质代办", L"支付资质代办服务", L"999.00", L"", L"", L"PAYQUALY", L"", L"0",
                       L"true", L"OPM0001", L"OPP0001"});
    AddServicePackage({L"2", L"2核4G", L"专家部署一年", L"1999.00", L"", L"", L"DEPLOY_12M_01L", L"", L"0",
                       L"true", L"OPM0001", L"OPP0002"});
}

CStandinTessmorServer::~CStandinTessmorServer() {
    // Has to run before the members and overrides that a request uses are gone.
    Stop();
}

// A source that is set replaces the matching list filled by AcceptCryptSession or AcceptLogin; the
// two are not combined. An empty function brings the list back into use.
void CStandinTessmorServer::SetSessionSources(CryptSource crypt, LoginSource login) {
    std::lock_guard<std::mutex> guard(m_Mutex);
    m_Crypt = std::move(crypt);
    m_Login = std::move(login);
}

void CStandinTessmorServer::UseSessionsOf(CStandinAccountAuthServer& account) {
    // Both lambdas hold a reference, so the account server must live as long as this server can
    // call them. A login counts only when the session exists and belongs to the account the
    // request names.
    SetSessionSources([&account](const std::wstring& identity, int& mode,
                                 std::wstring& key) { return account.FindCryptSession(identity, mode, key); },
                      [&account](int accountId, const std::wstring& sessionId) {
                          int owner = 0;
                          return account.FindLoginSession(sessionId, owner) && owner == accountId ? 1 : 0;
                      });
}

void CStandinTessmorServer::AcceptCryptSession(const std::wstring& identity, int mode,
                                               const std::wstring& key) {
    std::lock_guard<std::mutex> guard(m_Mutex);
    m_CryptSessions[identity] = {mode, key};
}

void CStandinTessmorServer::AcceptLogin(int accountId, const std::wstring& sessionId) {
    std::lock_guard<std::mutex> guard(m_Mutex);
    // Logins are kept as pairs, so an account may have several sessions at once and a session is
    // good only with its own account.
    m_Logins.insert({accountId, sessionId});
}

void CStandinTessmorServer::AddServiceConfig(const std::wstring& name, const std::wstring& value) {
    std::lock_guard<std::mutex> guard(m_Mutex);
    // The record number is the size before the insertion plus one, so the first entry is
    // "1#@1#name#@1#value#@1#true".
    m_Config.push_back(std::to_wstring(m_Config.size() + 1) + L"#@1#" + name + L"#@1#" + value + L"#@1#true");
}

void CStandinTessmorServer::AddServicePackage(const std::vector<std::wstring>& fields) {
    std::lock_guard<std::mutex> guard(m_Mutex);
    m_Packages.push_back(Join(fields, L"#@1#"));
}

void CStandinTessmorServer::PutRecord(const std::wstring& kind, int owner, const std::wstring& merchantID,
                                      const std::wstring& key, const Fields& fields) {
    std::lock_guard<std::mutex> guard(m_Mutex);
    // Creates the record or replaces an existing one. The key has to be in the form Dispatch looks
    // up: ten digits for kinds with numeric ids, such as 0000000007, and merchant#method for a pay
    // channel. Lists read the id from the fields, not from the key, so it belongs there too.
    Record& record = m_Records[kind][key];
    record.owner = owner;
    record.merchantID = merchantID;
    record.fields = fields;
}

void CStandinTessmorServer::RefuseCommand(int command, int status) {
    std::lock_guard<std::mutex> guard(m_Mutex);
    // Status 0 lifts the refusal. Dispatch looks at refusals only after the session checks, so a
    // request without a valid login still gets 20, and command 3 is answered before either.
    if (status == 0)
        m_Refusals.erase(command);
    else
        m_Refusals[command] = status;
}

int CStandinTessmorServer::GetRecord(const std::wstring& kind, const std::wstring& id, Fields& fields) {
    std::lock_guard<std::mutex> guard(m_Mutex);
    auto& records = m_Records[kind];
    // The id is used as the key without conversion, so numeric ids must be given padded. When
    // nothing is found, fields stays as it was.
    auto it = records.find(id);
    if (it == records.end())
        return 0;
    fields = it->second.fields;
    return 1;
}

int CStandinTessmorServer::RecordCount(const std::wstring& kind) {
    std::lock_guard<std::mutex> guard(m_Mutex);
    return static_cast<int>(m_Records[kind].size());
}

int CStandinTessmorServer::IsBound(const std::wstring& identity) {
    std::lock_guard<std::mutex> guard(m_Mutex);
    // A binding is made by command 4 and removed by command 5, under the ClientIdentity that the
    // request carries.
    return m_Bindings.count(identity) != 0;
}

void CStandinTessmorServer::ChooseCipher(int command, const std::wstring& identity, int& mode,
                                         std::wstring& key) {
    mode = 0;
    key.clear();
    // These two commands work without a cipher session, and Dispatch does not ask for one either:
    // 3 returns before the checks and 4 is exempt from that one.
    if (command == 3 || command == 4)
        return;
    if (m_Crypt) {
        if (!m_Crypt(identity, mode, key)) {
            // The source may have written to mode and key before it failed. An identity without a
            // session gets a plain reply, in which Dispatch reports 20.
            mode = 0;
            key.clear();
        }
        return;
    }
    auto it = m_CryptSessions.find(identity);
    if (it != m_CryptSessions.end()) {
        mode = it->second.first;
        key = it->second.second;
    }
}

void CStandinTessmorServer::BreakEcho(int, CZYKPackageCtrl& reply) {
    std::wstring session;
    reply.GetString(L"UserSessionID", session);
    // Changes the echoed session so that it no longer equals the one sent: "ab1" becomes "AB1",
    // and a text without lower case letters, such as "12", becomes "12x".
    reply.SetString(L"UserSessionID",
                    ToUpperText(session) == session ? session + L"x" : ToUpperText(session));
}

std::wstring CStandinTessmorServer::NextID(const wchar_t* prefix) {
    wchar_t text[32];
    // One counter serves the text ids and the numeric ids, so numbers do not repeat across kinds
    // but have gaps within one. With the counter at 7 and prefix "M" the id is M00000007.
    swprintf(text, 32, L"%ls%08d", prefix, m_Next++);
    return text;
}

// Tells an unknown merchant (21) from one that belongs to another account (26). Commands on
// merchant data pass on whatever is not 3, so they change nothing for a foreign merchant.
int CStandinTessmorServer::MerchantOf(int account, const std::wstring& merchantID) {
    auto& merchants = m_Records[L"Merchant"];
    auto it = merchants.find(merchantID);
    if (it == merchants.end())
        return 21;
    return it->second.owner == account ? 3 : 26;
}

int CStandinTessmorServer::Answer(const CZYKPackageCtrl& request, CZYKPackageCtrl& reply) {
    // Dispatch writes into a package of its own because the edits work by copying a complete
    // reply, and the caller's package should receive only the edited fields.
    CZYKPackageCtrl filled;
    filled.Init();
    int status = Dispatch(request, RenderFields(request), filled);
    m_Edits.Apply(filled, reply);
    filled.Clear();
    filled.Uninit();
    return status;
}

int CStandinTessmorServer::Dispatch(const CZYKPackageCtrl& request, const Fields& in,
                                    CZYKPackageCtrl& reply) {
    int command = request.GetCommand();
    if (command == 3) {
        reply.SetString(L"ServiceConfigList", Join(m_Config, L"#@2#"));
        return 3;
    }
    // A missing field reads as empty text, so the code below does not tell it from one sent empty,
    // except where it asks in.count.
    auto text = [&](const wchar_t* name) {
        auto it = in.find(name);
        return it == in.end() ? std::wstring() : it->second;
    };
    int account = 0;
    request.GetInt(L"UserAccountID", account);
    std::wstring session = text(L"UserSessionID");
    // Replies always carry the echo: an empty package cannot travel in the block cipher modes.
    reply.SetInt(L"UserAccountID", account);
    reply.SetString(L"UserSessionID", session);
    std::wstring merchantID = text(L"MerchantID");
    if (in.count(L"MerchantID") != 0)
        reply.SetString(L"MerchantID", merchantID);
    int cipherMode = 0;
    std::wstring cipherKey;
    // Only the existence of the session matters here; the mode and key that the source returns are
    // not used.
    bool hasCrypt = command == 4 || (m_Crypt ? m_Crypt(request.GetIdentity(), cipherMode, cipherKey) != 0
                                             : m_CryptSessions.count(request.GetIdentity()) != 0);
    bool loggedIn = m_Login ? m_Login(account, session) != 0 : m_Logins.count({account, session}) != 0;
    if (!hasCrypt || !loggedIn)
        return 20;
    // Placed after the login check and before any change, so a refused command leaves the records
    // as they were.
    if (auto refusal = m_Refusals.find(command); refusal != m_Refusals.end())
        return refusal->second;

    auto& merchants = m_Records[L"Merchant"];
    switch (command) {
    case 4:
        m_Bindings[text(L"ClientIdentity")] = account;
        return 3;
    case 5:
        m_Bindings.erase(text(L"ClientIdentity"));
        return 3;
    case 10: {
        Record record;
        record.owner = account;
        // A merchant record names itself as its merchant. Any MerchantID in the request is
        // overwritten by the new one, both in the fields and in the reply.
        record.merchantID = NextID(L"M");
        record.fields = in;
        record.fields[L"MerchantID"] = record.merchantID;
        reply.SetString(L"MerchantID", record.merchantID);
        merchants[record.merchantID] = record;
        return 3;
    }
    case 11:
    case 12:
    case 14: {
        int status = MerchantOf(account, merchantID);
        if (status != 3)
            return status;
        Record& record = merchants[merchantID];
        // A modify writes all nine texts, so a field the request leaves out becomes empty.
        if (command == 11) {
            for (const wchar_t* name : kMerchantTexts)
                record.fields[name] = text(name);
        } else if (command == 12) {
            // The reference record is dead from here on. The sweep over the other kinds removes
            // what belonged to the merchant; task orders are kept.
            merchants.erase(merchantID);
            for (auto& [kind, records] : m_Records) {
                // erase returns the next iterator, which is why the loop header has no step of its
                // own.
                for (auto it = records.begin(); it != records.end();)
                    it = it->second.merchantID == merchantID && kind != L"TaskOrder" ? records.erase(it)
                                                                                     : ++it;
            }
        } else {
            for (const wchar_t* name : kMerchantTexts)
                reply.SetString(name, record.fields[name]);
        }
        return 3;
    }
    case 13: {
        std::vector<std::wstring> list;
        for (auto& [id, record] : merchants) {
            if (record.owner != account)
                continue;
            // Nine values per merchant: the id, seven texts and a fixed "0".
            std::vector<std::wstring> fields{id};
            for (int i = 0; i < 7; ++i)
                fields.push_back(record.fields[kMerchantTexts[i]]);
            fields.push_back(L"0");
            list.push_back(Join(fields, L"#@1#"));
        }
        reply.SetString(L"MerchantInfoList", Join(list, L"#@2#"));
        return 3;
    }
    case 20:
    case 21: {
        int status = MerchantOf(account, merchantID);
        if (status != 3)
            return status;
        int method = 0;
        request.GetInt(L"PayChannelMethod", method);
        if (method < 1 || method > 3)
            return 23;
        // A merchant has at most one channel per method, so command 20 both creates and replaces:
        // method 2 of M00000001 is kept under "M00000001#2".
        std::wstring key = merchantID + L"#" + std::to_wstring(method);
        auto& channels = m_Records[L"PayChannel"];
        if (command == 20) {
            Record& record = channels[key];
            record.owner = account;
            record.merchantID = merchantID;
            record.fields = in;
            return 3;
        }
        auto it = channels.find(key);
        if (it == channels.end())
            return 13;
        // The record holds text, so each value is turned back into the type the reply needs.
        // Looking up a name that was never sent adds it with empty text.
        Fields& f = it->second.fields;
        reply.SetInt(L"PayChannelMethod", method);
        for (const wchar_t* name : {L"MchAppID", L"MerchantSignKey", L"PayChannelParam1", L"PayChannelParam2",
                                    L"PayChannelParam3", L"PayChannelConfig"})
            reply.SetString(name, f[name]);
        reply.SetBool(L"PayChannelStatus", TextToBool(f[L"PayChannelStatus"]));
        reply.SetInt(L"PayChannelCurrency", static_cast<int>(TextToUInt(f[L"PayChannelCurrency"])));
        reply.SetDouble(L"PayChannelAmountLimit", std::wcstod(f[L"PayChannelAmountLimit"].c_str(), nullptr));
        reply.SetDouble(L"PayChannelTradeLimit", std::wcstod(f[L"PayChannelTradeLimit"].c_str(), nullptr));
        return 3;
    }
    default:
        break;
    }

    for (const Kind& kind : Kinds()) {
        if (command != kind.add && command != kind.modify && command != kind.remove && command != kind.list)
            continue;
        // The merchant is checked before the record, so a foreign merchant gives 26 even if the id
        // does not exist.
        int status = MerchantOf(account, merchantID);
        if (status != 3)
            return status;
        auto& records = m_Records[kind.name];
        std::wstring id = text(kind.idName);
        // The request's id arrives as text such as "7" and becomes 0000000007 for numeric kinds.
        // For an add this key is replaced below.
        std::wstring key = kind.intId ? Padded(static_cast<int>(TextToUInt(id))) : id;
        if (command == kind.add) {
            Record record;
            record.owner = account;
            record.merchantID = merchantID;
            record.fields = in;
            if (kind.intId) {
                int number = m_Next++;
                key = Padded(number);
                reply.SetInt(kind.idName, number);
            } else {
                key = NextID(kind.prefix);
                reply.SetString(kind.idName, key);
            }
            // The id in the fields is the new one, whatever the request held, because lists and
            // later reads take it from there. Numeric ids lose their padding: 0000000012 is stored
            // as "12".
            record.fields[kind.idName] = kind.intId ? std::to_wstring(TextToUInt(key)) : key;
            records[key] = record;
            return 3;
        }
        if (command == kind.list) {
            std::vector<std::wstring> list;
            for (auto& [recordKey, record] : records) {
                if (record.merchantID != merchantID)
                    continue;
                std::vector<std::wstring> fields;
                for (const wchar_t* name : kind.order) {
                    std::wstring value = record.fields[name];
                    // This one field is listed as a code, so a stored "1" goes out as "ALP".
                    fields.push_back(std::wstring(name) == L"TradeSettlePayMethod" ? PayMethodCode(value)
                                                                                   : value);
                }
                list.push_back(Join(fields, L"#@1#"));
            }
            if (kind.paged) {
                int index = 0, size = 10;
                request.GetInt(L"PageIndex", index);
                request.GetInt(L"PageSize", size);
                // Also keeps the division below from meeting a zero.
                if (size <= 0)
                    size = 10;
                // Rounds up over the whole list, before it is cut to a page: 25 records at 10 per
                // page give 3 pages, and an empty list gives 0.
                int count = static_cast<int>((list.size() + size - 1) / size);
                std::vector<std::wstring> page;
                // Pages count from 0, so index 2 with size 10 starts at record 20 and returns 5 of
                // 25. A negative index or one past the end gives an empty page with status 3.
                for (size_t i = static_cast<size_t>(index) * size;
                     index >= 0 && i < list.size() && page.size() < static_cast<size_t>(size); ++i)
                    page.push_back(list[i]);
                list = page;
                reply.SetInt(L"PageCount", count);
            }
            reply.SetString(kind.listName, Join(list, L"#@2#"));
            return 3;
        }
        auto it = records.find(key);
        // A record of another merchant is answered like one that does not exist.
        if (it == records.end() || it->second.merchantID != merchantID)
            return 13;
        if (command == kind.remove) {
            records.erase(it);
            return 3;
        }
        // Replaces the whole field set, so what the request leaves out is gone afterwards. Owner
        // and merchant stay, and the id is written again from the key.
        it->second.fields = in;
        it->second.fields[kind.idName] = kind.intId ? std::to_wstring(TextToUInt(key)) : key;
        if (kind.intId)
            reply.SetInt(kind.idName, static_cast<int>(TextToUInt(key)));
        else
            reply.SetString(kind.idName, key);
        return 3;
    }

    auto& orders = m_Records[L"TaskOrder"];
    auto& details = m_Records[L"TaskInfo"];
    switch (command) {
    case 105:
        reply.SetString(L"ServicePackageList", Join(m_Packages, L"#@2#"));
        return 3;
    case 111:
        reply.SetString(L"UpdateServerName", L"StandinFiles");
        reply.SetString(L"UpdateServerIP", L"127.0.0.1");
        reply.SetInt(L"UpdateServerPort", 21);
        reply.SetString(L"UpdateServerUserName", L"upload");
        reply.SetString(L"UpdateServerUserPass", L"upload");
        reply.SetString(L"UpdateServerProtocol", L"HTTP");
        // The upload target is fixed except for this path, which ends in the account number:
        // account 7 gets /qualy/7/.
        reply.SetString(L"UpdateServerAction", L"/qualy/" + std::to_wstring(account) + L"/");
        return 3;
    case 112:
    case 114: {
        Record detail;
        detail.owner = account;
        detail.fields = in;
        // The request's fields are stored apart from the order, and the order points to them
        // through TaskInfoID. A client finds that number in the order list and asks for the
        // details with 117 or 119. With the counter at 5 the details get 5 and the order
        // TO00000006.
        int infoID = m_Next++;
        details[std::to_wstring(infoID)] = detail;
        Record order;
        order.owner = account;
        std::wstring number = NextID(L"TO");
        SYSTEMTIME now{};
        GetNowTime(now);
        order.fields = {{L"TaskOrderNo", number},
                        {L"TaskOrderTime", FormatDateTime(now, 0)},
                        {L"TaskOrderStatus", L"1"},
                        {L"ServicePackageKey", text(L"ServicePackageKey")},
                        {L"TaskOrderType", command == 112 ? L"0" : L"1"},
                        {L"TaskInfoID", std::to_wstring(infoID)}};
        orders[number] = order;
        reply.SetString(L"TaskOrderNo", number);
        return 3;
    }
    case 115: {
        std::vector<std::wstring> numbers;
        SplitText(text(L"TaskOrderNoList"), L"#", numbers);
        // Checks every number before the second loop changes one, so the command updates all
        // orders or none. If the second of two belongs to another account, the answer is 13 and
        // the first keeps its status.
        for (const std::wstring& number : numbers) {
            auto it = orders.find(number);
            if (it == orders.end() || it->second.owner != account)
                return 13;
        }
        for (const std::wstring& number : numbers)
            orders[number].fields[L"TaskOrderStatus"] = text(L"UpdateTaskStatus");
        return 3;
    }
    case 116: {
        std::vector<std::wstring> list;
        for (auto& [number, order] : orders) {
            // Orders belong to an account, not to a merchant, so the MerchantID of the request
            // plays no part.
            if (order.owner != account)
                continue;
            std::vector<std::wstring> fields;
            for (const wchar_t* name : {L"TaskOrderNo", L"TaskOrderTime", L"TaskOrderStatus",
                                        L"ServicePackageKey", L"TaskOrderType", L"TaskInfoID"})
                fields.push_back(order.fields[name]);
            list.push_back(Join(fields, L"#@1#"));
        }
        reply.SetString(L"TaskOrderInfoList", Join(list, L"#@2#"));
        return 3;
    }
    case 117:
    case 119: {
        int infoID = 0;
        request.GetInt(command == 117 ? L"QualyTaskInfoID" : L"DeployTaskInfoID", infoID);
        auto it = details.find(std::to_wstring(infoID));
        // Details of another account are reported as not found.
        if (it == details.end() || it->second.owner != account)
            return 13;
        Fields& f = it->second.fields;
        if (command == 117) {
            for (const wchar_t* name : kQualyTexts)
                reply.SetString(name, f[name]);
            return 3;
        }
        reply.SetString(L"DeployServerDomain", f[L"DeployServerDomain"]);
        reply.SetString(L"DeployServerMachine",
                        f[L"ServicePackageKey"] == L"DEPLOY_SELF" ? L"NULL" : L"2核4G");
        reply.SetInt(L"DeployServerDataBase", static_cast<int>(TextToUInt(f[L"DeployServerDataBase"])));
        reply.SetBool(L"DeployServerOptimiz", TextToBool(f[L"DeployServerOptimiz"]));
        reply.SetBool(L"DeployServerSecurity", TextToBool(f[L"DeployServerSecurity"]));
        reply.SetString(L"ServicePackageKey", f[L"ServicePackageKey"]);
        return 3;
    }
    default:
        // Reached only when the first switch, the table of kinds and this switch do not know the
        // command. The session checks come first, so without a login an unknown command gives 20.
        return 10;
    }
}
