#pragma once

#include "platform/ClipboardProvider.h"
#include "tests/support/console/PaymentServiceStandin.h"
#include "tests/support/console/TradeSeeds.h"
#include "tests/support/console/WindowFixture.h"

#include <string>
#include <vector>

// The world of the trade windows' tests: the window fixture (cloud stand-in with the merchant
// manager, scripted services, skin, date-time picker, main window) plus the console's database and
// payment-service controller with the stand-in program, and a clipboard in memory.
class TradeWindowTest : public CWindowFixture {
protected:
    void SetUp() override {
        CWindowFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(world.Open());
        objects.m_pDataBaseEngine = &world.engine;
        objects.m_pSystemConfig = &world.config;
        objects.m_pTessmorService = &world.service;
        SetClipboardProvider(&clipboard);
    }
    void TearDown() override {
        SetClipboardProvider(nullptr);
        world.Close();
        CWindowFixture::TearDown();
    }

    // The texts of the boxes shown since the last call.
    std::vector<std::wstring> TakeBoxes() {
        std::vector<std::wstring> texts;
        for (const auto& shown : services.messageBoxes.GetShown())
            texts.push_back(shown.text);
        services.messageBoxes.Clear();
        return texts;
    }
    // The text of the one box shown since the last call; empty when none, "<n boxes>" when more.
    std::wstring TakeBox() {
        std::vector<std::wstring> texts = TakeBoxes();
        if (texts.size() > 1)
            return L"<" + std::to_wstring(texts.size()) + L" boxes>";
        return texts.empty() ? std::wstring() : texts[0];
    }

    CPaymentServiceWorld world;
    CMemoryClipboardProvider clipboard;
};
