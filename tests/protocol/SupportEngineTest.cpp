#include "foundation/VarMemoryPoolCtrl.h"
#include "protocol/NetWorkEngine_SupportServer.h"
#include "standin/StandinSupportServer.h"

#include <cstdlib>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The third member of SYSTEMTIME is the weekday, so 5 means Friday and the day of the month is 15.
// The weekday must not show up in the text that is sent.
const SYSTEMTIME kTime{2024, 3, 5, 15, 10, 20, 30, 400};

class SupportEngineTest : public ::testing::Test {
protected:
    // The server has to start first because the engine needs its port. If an assertion fails here,
    // gtest skips the test body but still runs TearDown.
    void SetUp() override {
        ASSERT_EQ(1, server.Start());
        pool.Init(64, 16, 64, 0.5f);
        engine.SetServer(L"127.0.0.1", server.Port(), L"", L"");
        ASSERT_EQ(1, engine.Init(&pool));
        engine.SetTimeout(1000);
    }
    // The engine goes first, since it was given the pool's address and talks to the server.
    void TearDown() override {
        engine.Uninit();
        server.Stop();
        pool.Uninit();
    }
    // Only the title can vary, so a test can change the one text it cares about while the other
    // fields stay comparable.
    int Suggest(int& id, int& code, const std::wstring& title = L"标题") {
        return engine.SubmitSuggest(6, 2, title, L"描述", L"V1.1.2.5", kTime, 10001, L"QQ 12345", id, code);
    }

    CStandinSupportServer server;
    CVarMemoryPoolCtrl pool;
    CNetWorkEngine_SupportServer engine;
};

// The records are released with free, not delete, so they must come from the malloc family.
// Clearing the list afterwards leaves no dangling pointers and lets the caller pass it to the next
// request.
void FreeList(std::vector<SupportServer_ServiceConfigInfo*>& list) {
    for (auto* info : list) {
        free(info);
    }
    list.clear();
}

} // namespace

TEST_F(SupportEngineTest, SubmitSuggestSendsItsFieldsAndReadsTheId) {
    server.SetNextSuggestId(77);
    int id = 0;
    int code = 0;
    ASSERT_EQ(1, Suggest(id, code));
    EXPECT_EQ(3, code);
    EXPECT_EQ(77, id);
    auto received = server.Received();
    ASSERT_EQ(1u, received.size());
    const StandinPackageRecord& r = received[0];
    EXPECT_EQ(6, r.command);
    EXPECT_EQ(3, r.status);
    // No session is involved with this engine: the package arrives with mode 0 and an empty
    // identity.
    EXPECT_EQ(0, r.mode);
    EXPECT_EQ(L"", r.identity);
    // The at lookups throw when a field is absent, so a missing field fails the test instead of
    // reading as an empty text.
    EXPECT_EQ(L"6", r.fields.at(L"NetWorkService"));
    EXPECT_EQ(L"2", r.fields.at(L"SupportServer_SuggestType"));
    EXPECT_EQ(L"标题", r.fields.at(L"ServiceSuggestTitle"));
    EXPECT_EQ(L"描述", r.fields.at(L"ServiceSuggestDesc"));
    EXPECT_EQ(L"V1.1.2.5", r.fields.at(L"ServiceSuggestVersion"));
    // Month and day are written without padding zeros: March is "3", not "03".
    EXPECT_EQ(L"2024-3-15 10:20:30.400", r.fields.at(L"ServiceSuggestDateTime"));
    EXPECT_EQ(L"10001", r.fields.at(L"ServiceSuggestAccountID"));
    EXPECT_EQ(L"QQ 12345", r.fields.at(L"ServiceSuggestContact"));
    EXPECT_EQ(2, r.types.at(L"ServiceSuggestDateTime"));
    EXPECT_EQ(6, r.types.at(L"ServiceSuggestAccountID"));
    // One request is one POST to /API carrying one multipart field.
    auto http = server.Http().Requests();
    ASSERT_EQ(1u, http.size());
    EXPECT_EQ("POST", http[0].method);
    EXPECT_EQ("/API", http[0].target);
    EXPECT_NE(std::string::npos, http[0].Header("Content-Type").find("multipart/form-data"));
    EXPECT_NE(std::string::npos, http[0].body.find("Content-Disposition: form-data; name=\"ZYKPROTOCOL\""));
}

TEST_F(SupportEngineTest, ServiceLogAndActionReport) {
    int code = 0;
    ASSERT_EQ(1, engine.SubmitServiceLog(6, kTime, L"session-1", 2, L"00-11-22-33-44-55#127.0.0.1", 10001,
                                         L"V1.1.2.5", L"Brisq支付客户端启动", code));
    EXPECT_EQ(3, code);
    // Overwrites the 3 left by the previous call, so that the next check proves this call wrote
    // its own code.
    code = 99;
    ASSERT_EQ(1,
              engine.SendActionReport(6, L"BRISQPAY_PRODUCTID", L"V1.1.2.5", L"", L"卸载产品",
                                      L"UNINSTALL PRODUCT", L"127.0.0.1", L"00-11-22-33-44-55", kTime, code));
    EXPECT_EQ(3, code);
    auto received = server.Received();
    ASSERT_EQ(2u, received.size());
    EXPECT_EQ(4, received[0].command);
    EXPECT_EQ(L"Brisq支付客户端启动", received[0].fields.at(L"ServiceLogContent"));
    EXPECT_EQ(L"2", received[0].fields.at(L"ServiceLogEventType"));
    const StandinPackageRecord& report = received[1];
    EXPECT_EQ(7, report.command);
    // The nine fields match the nine inputs of the call. The empty access channel is among them,
    // so an empty text is sent as a field and not left out.
    EXPECT_EQ(9u, report.fields.size());
    EXPECT_EQ(L"BRISQPAY_PRODUCTID", report.fields.at(L"ProductID"));
    EXPECT_EQ(L"卸载产品", report.fields.at(L"ActionName"));
    EXPECT_EQ(L"", report.fields.at(L"AccessChannel"));
    EXPECT_EQ(L"00-11-22-33-44-55", report.fields.at(L"DeployMAC"));
    EXPECT_EQ(2, report.types.at(L"DeployDateTime"));
}

TEST_F(SupportEngineTest, ServiceConfigList) {
    // "#@2#" separates the fields of a record and "#@1#" separates the records.
    std::wstring f = L"#@2#";
    std::wstring one = L"1" + f + L"2" + f + L"短" + f + L"long one" + f + L"long two" + f + L"TRUE";
    // Each field tests a limit: the largest unsigned 32-bit number, a text where a number belongs,
    // two texts that are too long, an empty text and a flag of "2".
    std::wstring two = L"4294967295" + f + L"x9" + f + std::wstring(60, L's') + f + std::wstring(300, L'l') +
                       f + L"" + f + L"2";
    // Two fields instead of six: this record has to be left out of the result.
    std::wstring shortRecord = L"5" + f + L"6";
    // The doubled separator makes an empty record in the middle and the last separator one at the
    // end. Neither may produce an entry, so two records remain.
    server.SetServiceConfigList(one + L"#@1##@1#" + two + L"#@1#" + shortRecord + L"#@1#", 2);
    std::vector<SupportServer_ServiceConfigInfo*> list;
    int code = 0;
    ASSERT_EQ(1, engine.GetServiceConfigList(6, list, code));
    EXPECT_EQ(3, code);
    ASSERT_EQ(2u, list.size());
    EXPECT_EQ(1u, list[0]->Number1);
    EXPECT_EQ(2u, list[0]->Number2);
    EXPECT_EQ(std::wstring(L"短"), list[0]->ShortText);
    EXPECT_EQ(std::wstring(L"long two"), list[0]->LongText2);
    EXPECT_EQ(1, list[0]->Flag);
    EXPECT_EQ(4294967295u, list[1]->Number1);
    // "x9" does not start with a digit and reads as 0, without failing the record or the request.
    EXPECT_EQ(0u, list[1]->Number2);
    // Long texts are cut, not refused: 49 of the 60 characters stay here, and 254 of the 300
    // below.
    EXPECT_EQ(std::wstring(49, L's'), list[1]->ShortText);
    EXPECT_EQ(std::wstring(254, L'l'), list[1]->LongText1);
    EXPECT_EQ(std::wstring(), list[1]->LongText2);
    EXPECT_EQ(0, list[1]->Flag);
    FreeList(list);

    // Together with "TRUE" and "2" above, this fixes the flag rule: "true" in either case and "1"
    // give 1, other texts give 0. The four texts differ in length (4, 1, 2, 0), so the length in
    // the failure message tells which one failed.
    for (auto [flag, expected] :
         std::vector<std::pair<std::wstring, int>>{{L"true", 1}, {L"1", 1}, {L"no", 0}, {L"", 0}}) {
        server.SetServiceConfigList(L"1#@2#2#@2#a#@2#b#@2#c#@2#" + flag, 1);
        ASSERT_EQ(1, engine.GetServiceConfigList(6, list, code));
        ASSERT_EQ(1u, list.size());
        EXPECT_EQ(expected, list[0]->Flag) << "flag text " << flag.size();
        FreeList(list);
    }
    // An empty list is a successful answer, not an error.
    server.SetServiceConfigList(L"", 0);
    ASSERT_EQ(1, engine.GetServiceConfigList(6, list, code));
    EXPECT_TRUE(list.empty());
}

TEST_F(SupportEngineTest, ServerStatusAndCommandChecks) {
    // Starts at 5 so that the checks below can show a failed request leaves the id alone.
    int id = 5;
    int code = 0;
    // A status other than success reaches the caller unchanged as the code, and the call returns
    // 0.
    server.Faults().forceStatus = 18;
    EXPECT_EQ(0, Suggest(id, code));
    EXPECT_EQ(18, code);
    EXPECT_EQ(5, id);
    server.Faults().forceStatus = 0;

    // A reply that carries another command than the request is refused with 12, even though the
    // package itself can be read.
    server.Faults().wrongCommand = 1;
    EXPECT_EQ(0, engine.SubmitServiceLog(6, kTime, L"s", 2, L"src", 1, L"v", L"c", code));
    EXPECT_EQ(12, code);
    EXPECT_EQ(0, Suggest(id, code));
    EXPECT_EQ(12, code);
    EXPECT_EQ(5, id);
    server.Faults().wrongCommand = 0;

    // HTTP status 500 with a valid package is an ordinary reply.
    server.Http().Faults().forceStatus = 500;
    EXPECT_EQ(1, Suggest(id, code));
    EXPECT_EQ(3, code);
}

TEST_F(SupportEngineTest, TransportFailuresGiveTheirCodes) {
    int id = 0;
    int code = 0;
    // A checksum mismatch has its own code, 8; the broken or late transfers below share 7.
    server.Faults().badMd5 = 1;
    EXPECT_EQ(0, Suggest(id, code));
    EXPECT_EQ(8, code);
    server.Faults().badMd5 = 0;

    server.Http().Faults().cutBodyBytes = 100;
    EXPECT_EQ(0, Suggest(id, code));
    EXPECT_EQ(7, code);
    server.Http().Faults().cutBodyBytes = -1;

    server.Http().Faults().noContentLength = true;
    EXPECT_EQ(0, Suggest(id, code));
    EXPECT_EQ(7, code);
    server.Http().Faults().noContentLength = false;

    // A head that announces more than the engine accepts is refused before any allocation.
    server.Faults().announceLength = CNetWorkEngineBase::kMaxReplyBytes + 1;
    EXPECT_EQ(0, Suggest(id, code));
    EXPECT_EQ(7, code);
    server.Faults().announceLength = 0;

    // The reply is held back for 1200 against a timeout of 300, so the engine has to give up
    // before it arrives.
    engine.SetTimeout(300);
    server.Http().Faults().delayMillis = 1200;
    EXPECT_EQ(0, Suggest(id, code));
    EXPECT_EQ(7, code);
    server.Http().Faults().delayMillis = 0;

    // After all these failures the same engine must work again without a new Init.
    EXPECT_EQ(1, Suggest(id, code));
    EXPECT_EQ(3, code);
}

TEST_F(SupportEngineTest, ClosedPortGivesFiveAndSendsNothing) {
    CNetWorkEngine_SupportServer closed;
    closed.SetServer(L"127.0.0.1", StandinClosedPort(), L"", L"");
    // Init accepts a null pool, so this engine runs without the fixture's one.
    ASSERT_EQ(1, closed.Init(nullptr));
    int id = 0;
    int code = 0;
    EXPECT_EQ(0, closed.SubmitSuggest(6, 1, L"t", L"d", L"v", kTime, 1, L"c", id, code));
    EXPECT_EQ(5, code);
    // Cleared so that the second 5 must come from the second call.
    code = 0;
    EXPECT_EQ(0, closed.SendActionReport(6, L"p", L"v", L"", L"a", L"d", L"", L"", kTime, code));
    EXPECT_EQ(5, code);
    closed.Uninit();
}

TEST_F(SupportEngineTest, TextOutsideCodePage936FailsWithElevenBeforeSending) {
    int id = 0;
    int code = 0;
    // The Chinese characters can be encoded in code page 936 but U+1F600 cannot. The conversion
    // fails before anything goes out, which the empty request list confirms.
    EXPECT_EQ(0, Suggest(id, code, L"标题 \U0001F600"));
    EXPECT_EQ(11, code);
    EXPECT_EQ(0u, server.Http().Requests().size());
}

TEST_F(SupportEngineTest, ResultTextsAndNotReady) {
    EXPECT_EQ(L"操作成功!", engine.GetResultText(3));
    EXPECT_EQ(L"网络连接失败!", engine.GetResultText(5));
    EXPECT_EQ(L"应答的参数错误!", engine.GetResultText(12));
    // Numbers without a text of their own, negative ones included, get one fallback text instead
    // of an error.
    EXPECT_EQ(L"未定义!", engine.GetResultText(0));
    EXPECT_EQ(L"未定义!", engine.GetResultText(13));
    EXPECT_EQ(L"未定义!", engine.GetResultText(-1));
    // TearDown will call Uninit again after this, so a repeated call has to be harmless.
    engine.Uninit();
    int id = 0;
    // 42 is a marker: an engine that is not ready returns 0 and does not touch the code, so
    // callers cannot rely on the code alone.
    int code = 42;
    EXPECT_EQ(0, Suggest(id, code));
    EXPECT_EQ(42, code);
    EXPECT_EQ(0, engine.SendActionReport(6, L"p", L"v", L"", L"a", L"d", L"", L"", kTime, code));
    EXPECT_EQ(42, code);
    EXPECT_EQ(0u, server.Http().Requests().size());
}

TEST_F(SupportEngineTest, ThreadsTakeTurnsOnOneEngine) {
    std::vector<std::thread> threads;
    // Sized before the threads start, because growing the vector while they write would move its
    // elements.
    std::vector<int> results(4 * 5, 0);
    for (int t = 0; t < 4; ++t) {
        // t is captured by value because the loop goes on changing it; the rest is by reference,
        // which holds because the threads are joined before those objects end.
        threads.emplace_back([&, t] {
            for (int k = 0; k < 5; ++k) {
                int id = 0;
                int code = 0;
                // Each thread writes only its own slots, so no lock is needed: thread 2 in round 3
                // writes slot 2 * 5 + 3 = 13.
                results[t * 5 + k] = Suggest(id, code) && code == 3 ? 1 : 0;
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    for (int ok : results) {
        EXPECT_EQ(1, ok);
    }
    // 4 threads with 5 requests each make 20, so no request was lost or sent twice.
    EXPECT_EQ(20, server.ReceivedCount(6));
}
