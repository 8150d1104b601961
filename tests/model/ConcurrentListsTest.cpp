#include "model/BaseAction.h"
#include "model/MerchantInfo.h"
#include "model/MerchantInfoManage.h"
#include "model/ProductInfo.h"
#include "model/PromotionInfo.h"
#include "model/TradeSettleInfo.h"
#include "foundation/TextHelpers.h"
#include "tests/support/CloudFixture.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

namespace {

class ConcurrentListsTest : public CCloudFixture {};

} // namespace

// The start-up job loads the merchants while the user interface and the status thread read them:
// every reader sees whole lists, and ThreadSanitizer finds no race.
TEST_F(ConcurrentListsTest, ReadersSeeWholeListsWhileTheManagerLoads) {
    std::vector<std::wstring> ids;
    for (int m = 0; m < 3; m++) {
        ids.push_back(SeedMerchant(L"商户" + std::to_wstring(m)));
        for (int p = 0; p < 3; p++) {
            SeedProduct(ids.back(), L"产品" + std::to_wstring(p), 1.0f + p);
        }
        SeedPromotion(ids.back(), L"促销", m);
        SeedTradeSettle(ids.back(), L"规则", 1, L"a|b|1.00|$");
        SeedSmsgAction(ids.back(), L"sms");
        SeedHttpAction(ids.back(), L"http");
    }

    std::atomic<bool> done{false};
    std::atomic<int> inconsistent{0};
    // The windows: walk the map and each merchant's lists under their locks.
    auto walk = [&] {
        int count = 0;
        if (!manage.LockMerchantList(count)) {
            return;
        }
        for (int m = 0; m < count; m++) {
            CMerchantInfo* merchant = nullptr;
            if (!manage.GetMerchantAt(m, merchant)) {
                inconsistent++;
                continue;
            }
            int products = 0;
            merchant->LockProductList(products);
            for (int p = 0; p < products; p++) {
                CProductInfo* product = nullptr;
                if (!merchant->GetProductAt(p, product) || product->GetProductName().empty()) {
                    inconsistent++;
                }
            }
            merchant->UnlockProductList();
            int actions = 0;
            merchant->LockActionList(actions);
            for (int a = 0; a < actions; a++) {
                CBaseAction* action = nullptr;
                merchant->GetActionAt(a, action);
                if (action == nullptr || action->GetMerchantInfo() != merchant) {
                    inconsistent++;
                }
            }
            merchant->UnlockActionList();
        }
        manage.UnlockMerchantList();
    };
    // The status thread: find a merchant by id and read its name.
    auto status = [&](int i) {
        CMerchantInfo* merchant = nullptr;
        if (manage.FindMerchant(ids[static_cast<size_t>(i) % ids.size()], merchant) &&
            merchant->GetMerchantName().rfind(L"商户", 0) != 0) {
            inconsistent++;
        }
    };

    // The start-up job loads the map while the others wait for it.
    {
        std::thread loader([&] {
            manage.LoadMerchantList();
            done = true;
        });
        std::thread window([&] {
            for (int i = 0; i < 50 && !done.load(); i++) {
                walk();
            }
        });
        std::thread reader([&] {
            for (int i = 0; i < 200 && !done.load(); i++) {
                status(i);
            }
        });
        loader.join();
        window.join();
        reader.join();
    }

    // One thread empties and reloads the lists while another walks them, a third renames the
    // merchants and the status thread reads the names.
    done = false;
    std::thread reloader([&] {
        for (int round = 0; round < 3; round++) {
            for (const std::wstring& id : ids) {
                CMerchantInfo* merchant = nullptr;
                if (manage.FindMerchant(id, merchant)) {
                    merchant->ClearProductList();
                    merchant->ClearActionList();
                    merchant->LoadProductList();
                    merchant->LoadActionList();
                }
            }
        }
        done = true;
    });
    std::thread window([&] {
        for (int i = 0; i < 200 && !done.load(); i++) {
            walk();
        }
    });
    std::thread renamer([&] {
        CMerchantInfo* merchant = nullptr;
        ASSERT_EQ(manage.FindMerchant(ids[0], merchant), 1);
        std::wstring error;
        for (int i = 0; i < 5 && !done.load(); i++) {
            merchant->ModifyMerchant(L"商户0-" + std::to_wstring(i), L"d", L"t", L"p", L"e", L"a", L"c", L"K",
                                     L"K", error);
        }
    });
    std::thread reader([&] {
        for (int i = 0; i < 2000 && !done.load(); i++) {
            status(i);
        }
    });
    reloader.join();
    window.join();
    renamer.join();
    reader.join();
    EXPECT_EQ(inconsistent.load(), 0);

    // After the last load every merchant is whole.
    ASSERT_EQ(manage.GetMerchantCount(), 3);
    for (const std::wstring& id : ids) {
        CMerchantInfo* merchant = nullptr;
        ASSERT_EQ(manage.FindMerchant(id, merchant), 1);
        EXPECT_EQ(merchant->GetProductCount(), 3);
        int count = 0;
        merchant->LockActionList(count);
        merchant->UnlockActionList();
        EXPECT_EQ(count, 2);
    }
}

// A change of the list waits for the cloud server without the list lock: while the server delays
// its reply, the windows and the status thread read the list at once.
TEST_F(ConcurrentListsTest, ReadersDoNotWaitWhileAChangeWaitsForTheServer) {
    using Clock = std::chrono::steady_clock;
    const std::wstring kept = SeedMerchant(L"留下的店");
    const std::wstring gone = SeedMerchant(L"删除的店");
    ASSERT_EQ(manage.LoadMerchantList(), 1);
    CMerchantInfo* doomed = nullptr;
    ASSERT_EQ(manage.FindMerchant(gone, doomed), 1);

    constexpr int kServerDelay = 1500;
    std::wstring error;
    CMerchantInfo* added = nullptr;
    const std::pair<const char*, std::function<int()>> changes[] = {
        {"delete", [&] { return manage.DeleteMerchant(doomed, error); }},
        {"add",
         [&] {
             return manage.AddMerchant(L"新店", L"d", L"t", L"p", L"e", L"a", L"c", L"K", L"K", added, error);
         }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        cloud.Http().Faults().delayMillis = kServerDelay;
        const size_t before = cloud.Http().Requests().size();
        std::thread worker([&, change = change] { EXPECT_EQ(change(), 1) << WideToUtf8(error); });
        // Once the request is at the server, the reply is on its way for kServerDelay.
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        while (cloud.Http().Requests().size() == before && Clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        const auto start = Clock::now();
        int count = 0;
        ASSERT_EQ(manage.LockMerchantList(count), 1);
        manage.UnlockMerchantList();
        CMerchantInfo* found = nullptr;
        EXPECT_EQ(manage.FindMerchant(kept, found), 1);
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
        EXPECT_LT(waited.count(), kServerDelay / 2);
        // The lists of a new merchant load without delay.
        cloud.Http().Faults().delayMillis = 0;
        worker.join();
    }
    EXPECT_EQ(manage.FindMerchant(gone, doomed), 0);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(manage.GetMerchantCount(), 2);
}
