#pragma once

#include "console/core/TessmorService.h"
#include "database/DataBaseEngine.h"
#include "model/SystemConfig.h"
#include "tests/support/TempFolder.h"
#include "tests/support/console/WindowFixture.h"

#include <string>
#include <vector>

class CDataBaseCtrl;

// The moment the pictures that show "now" are taken: 2026-12-17 16:30:05.
SYSTEMTIME ShotNow();

// A merchant as the cloud stand-in keeps it.
struct ShotMerchant {
    std::wstring name;
    std::wstring desc = L"门店";
    std::wstring type = L"SHOP";
    std::wstring phone = L"021-5555";
    std::wstring email = L"shop@example.com";
    std::wstring address = L"上海";
    std::wstring creditCode = L"91310000MA1";
    std::wstring privateKey = L"PRIVATE-KEY";
    std::wstring publicKey = L"PUBLIC-KEY";
};

// The stationery shop of the merchant windows' pictures, with every field filled.
ShotMerchant StationeryShop();

// The world of one picture, as a window test has it (CWindowFixture): the cloud stand-in with a
// merchant manager in session and a seeding engine, the main window stand-in and the application
// objects installed. A shot adds the merchants and records its windows show, and where a window
// reads the console's database, opens it:
//
//     CShotWorld world;
//     const std::wstring shop = world.AddMerchant({.name = L"晨光咖啡馆"});
//     world.OpenDatabase();
//     CTradeChartWindow window; window.Init(world.MainWindow()); …
class CShotWorld : public CWindowFixture {
public:
    CShotWorld();
    ~CShotWorld() override;
    CShotWorld(const CShotWorld&) = delete;
    CShotWorld& operator=(const CShotWorld&) = delete;

    // The merchant's id on the stand-in (ids are handed out in the order records are added).
    std::wstring AddMerchant(const ShotMerchant& merchant);
    std::wstring AddProduct(const std::wstring& merchantID, const std::wstring& name,
                            const std::wstring& desc, float price);

    // The console's database (a SQLite file of this world) with its settings and a payment-service
    // controller over them, all three installed; false when the database did not open.
    bool OpenDatabase();
    CDataBaseCtrl* Connection() { return database.GetDataBaseCtrl(); }
    // A month of the trial trades of the merchant up to ShotNow(); today's newest trade numbers (at
    // most count), as a status report names them.
    std::vector<std::wstring> WriteTrialMonth(const std::wstring& merchantID, int count);
    // The payment service as a stored run state leaves it after a restart: started for the merchant
    // at that time, running or not.
    void RestoreService(const std::wstring& merchantID, int running, const std::wstring& started);

    IMainWindowInterface* MainWindow() { return &mainWindow; }
    CWindowsUI_Window* MainToolkitWindow() { return mainWindow.GetWindow(); }

    using CCloudFixture::kAccount;
    using CCloudFixture::kSession;
    using CCloudFixture::kType;
    using CCloudFixture::manage;
    using CCloudFixture::seed;
    using CWindowFixture::objects;

    CDataBaseEngine database;
    CSystemConfig config;
    CTessmorService service;

private:
    void TestBody() override {}

    CTempFolder m_Folder{"brisq-shots"};
    bool m_DatabaseOpen = false;
};
