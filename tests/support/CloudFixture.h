#pragma once

#include "foundation/VarMemoryPoolCtrl.h"
#include "model/MerchantInfoManage.h"
#include "protocol/NetWorkEngine_TessmorServer.h"
#include "standin/StandinTessmorServer.h"

#include <gtest/gtest.h>
#include <string>

// A merchant manager talking to the cloud stand-in with an accepted session, and a second engine
// with the same session that puts records on the stand-in the way another console would.
class CCloudFixture : public ::testing::Test {
protected:
    static constexpr int kAccount = 77;
    static constexpr int kMode = 6;
    static constexpr const wchar_t* kIdentity = L"0123456789ABCDEF0123456789ABCDEF";
    static constexpr const wchar_t* kSession = L"S-0077";
    static constexpr const wchar_t* kType = L"TESSMORCLIENT";
    static constexpr const wchar_t* kKey = L"k3y0123456789abcdefghijKLMNOPQRS";

    void SetUp() override;
    void TearDown() override;

    // Starts a manager on the stand-in with the session.
    void StartManager(CMerchantInfoManage& manage);
    std::wstring SeedMerchant(const std::wstring& name, const std::wstring& privateKey = L"PRIVATE-KEY",
                              const std::wstring& publicKey = L"PUBLIC-KEY");
    std::wstring SeedProduct(const std::wstring& merchantID, const std::wstring& name, float price);
    std::wstring SeedPromotion(const std::wstring& merchantID, const std::wstring& name, int priority);
    std::wstring SeedTradeSettle(const std::wstring& merchantID, const std::wstring& name, int payMethod,
                                 const std::wstring& recvConfig);
    int SeedHttpAction(const std::wstring& merchantID, const std::wstring& name);
    int SeedMailAction(const std::wstring& merchantID, const std::wstring& name);
    int SeedSmsgAction(const std::wstring& merchantID, const std::wstring& name);
    // Requests the stand-in received since the last ClearReceived.
    int Requests() { return static_cast<int>(cloud.Received().size()); }
    int Requests(int command) { return cloud.ReceivedCount(command); }
    // Makes the stand-in answer every request of that command (0: all commands) with the status.
    void FailCommand(int command, int status);
    void StopFailing();
    // A wrong session id: the stand-in refuses every request with 20 and changes nothing.
    void BreakSession(CMerchantInfoManage& target);
    void RestoreSession(CMerchantInfoManage& target);

    CVarMemoryPoolCtrl pool;
    CStandinTessmorServer cloud;
    CNetWorkEngine_TessmorServer seed;
    CMerchantInfoManage manage;
};
