/*
 * Answers support commands by number: the setters store what later replies carry, and Answer fills
 * the reply and returns its status, 3 for success.
 */
#include "standin/StandinSupportServer.h"

#include "protocol/ZYKPackageCtrl.h"

CStandinSupportServer::CStandinSupportServer() = default;

CStandinSupportServer::~CStandinSupportServer() {
    // Has to happen here, while the overrides and members that a request uses still exist.
    Stop();
}

void CStandinSupportServer::SetServiceConfigList(const std::wstring& text, int count) {
    std::lock_guard<std::mutex> guard(m_Mutex);
    m_ConfigList = text;
    m_ConfigCount = count;
}

void CStandinSupportServer::SetNextSuggestId(int id) {
    std::lock_guard<std::mutex> guard(m_Mutex);
    m_NextSuggestId = id;
}

void CStandinSupportServer::ChooseCipher(int, const std::wstring&, int& mode, std::wstring& key) {
    mode = 0;
    key.clear();
}

int CStandinSupportServer::Answer(const CZYKPackageCtrl& request, CZYKPackageCtrl& reply) {
    switch (request.GetCommand()) {
    case 3:
        reply.SetInt(L"ServiceConfigCount", m_ConfigCount);
        reply.SetString(L"ServiceConfigList", m_ConfigList);
        return 3;
    case 4:
    case 7:
        return 3;
    case 6:
        // The counter moves after the id is taken: with 40 set, two suggestions get 40 and 41.
        reply.SetInt(L"ServiceSuggestID", m_NextSuggestId++);
        return 3;
    default:
        return 10;
    }
}
