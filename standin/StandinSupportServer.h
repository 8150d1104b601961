#pragma once

#include "standin/StandinPackageServer.h"

#include <string>

// The operator's support server on loopback: service configuration list (3), service log (4),
// suggestions (6) and the remover's action report (7), all in mode 0 without a key. Unknown
// commands are answered with status 10.
class CStandinSupportServer : public CStandinPackageServer {
public:
    CStandinSupportServer();
    ~CStandinSupportServer() override;

    // The text sent as ServiceConfigList, and its record count.
    void SetServiceConfigList(const std::wstring& text, int count);
    // The id the next suggestion gets.
    void SetNextSuggestId(int id);

protected:
    void ChooseCipher(int command, const std::wstring& identity, int& mode, std::wstring& key) override;
    int Answer(const CZYKPackageCtrl& request, CZYKPackageCtrl& reply) override;

private:
    std::wstring m_ConfigList;
    int m_ConfigCount = 0;
    int m_NextSuggestId = 1;
};
