/*
 * Sends two messages about the removal: the ticked causes and the contact text as one HTTP request
 * to the download host, and an action record with channel, addresses and time to the support host.
 * Hosts and ports come from the environment's settings. The feedback needs that environment, while
 * the report goes on with the built-in defaults when there is none.
 */
#include "uninstall/UnInstallProcessCtrl.h"

#include "foundation/DateTimeHelpers.h"
#include "foundation/NetworkEnvironment.h"
#include "foundation/PathHelpers.h"
#include "foundation/SystemEnvironment.h"
#include "netclients/HTTPClientWTPCtrl.h"
#include "protocol/NetWorkEngine_SupportServer.h"
#include "uninstall/ApplicationConfigFile.h"
#include "uninstall/ApplicationEnv.h"
#include "uninstall/FirstAddress.h"

#include <memory>

// Both reports run on the worker, each with its own client; their results change nothing.

int CUnInstallProcessCtrl::SendUninstallFeedback() {
    if (m_env == nullptr) {
        return 0;
    }
    // Comes after the check for an environment, so that the early return leaves no InitWinSock
    // without its UninitWinSock.
    InitWinSock(2, 2);
    auto client = std::make_unique<CHTTPClientWTPCtrl>();
    client->Open();
    const std::wstring type = GetFileTitleFromPath(m_env->GetProgramFileName(), L'/');
    const std::wstring cause = BuildCauseText(m_ticked);
    const std::wstring content;
    const std::wstring contact = m_contact;
    int result = 1;
    // With no box ticked and no contact text nothing is sent and the result stays 1. Otherwise it
    // drops to 0 and returns to 1 only once the request was sent.
    if (!cause.empty() || !content.empty() || !contact.empty()) {
        const UnInstallSettings& settings = m_env->GetSettings();
        std::wstring target;
        result = 0;
        if (BuildFeedbackTarget(type, cause, contact, settings.feedbackSignText, target)) {
            client->SetTimeouts(2000, 2000, 2000);
            if (client->Connect(settings.downloadHost, settings.downloadPort, L"", L"", 0) &&
                client->PrepareRequest(0, L"/" + target, L"HTTP/1.1", L"", 0) && client->SendRequest()) {
                client->CloseRequest();
                result = 1;
            }
        }
    }
    client->Close();
    UninitWinSock();
    return result;
}

int CUnInstallProcessCtrl::SendUninstallReport() {
    std::wstring dataFolder;
    GetAppDataFolder(dataFolder, 0);
    dataFolder += L"BrisqPayData/";

    std::wstring channel;
    {
        // The block ends the config's life before the network work begins. When it cannot be
        // opened, channel stays empty and the report still goes out.
        auto config = std::make_unique<CApplicationConfigFile>();
        if (config->OpenUnInstallConfig(dataFolder)) {
            config->GetAccessChannel(channel);
        }
        config->Close();
    }
    std::wstring ip;
    std::wstring mac;
    GetFirstLocalIPAddress(ip);
    GetFirstMACAddress(mac);
    SYSTEMTIME now{};
    GetNowTime(now);

    auto engine = std::make_unique<CNetWorkEngine_SupportServer>();
    engine->Init(nullptr);
    const UnInstallSettings settings = m_env != nullptr ? m_env->GetSettings() : UnInstallSettings();
    engine->SetServer(settings.supportHost, settings.supportPort, L"", L"");
    int code = 0;
    engine->SendActionReport(6, L"BRISQPAY_PRODUCTID", L"V1.1.2.5", channel, L"卸载产品",
                             L"UNINSTALL PRODUCT", ip, mac, now, code);
    engine->Uninit();
    return 1;
}
