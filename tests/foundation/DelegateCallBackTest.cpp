/*
 * Tests a list of named callbacks that CallAll runs in order of addition, handing over the stored
 * context and the argument of the call. Callbacks log what they received into a global vector, and
 * each case compares that log with the expected sequence. The fixture initialises a fresh list and
 * empties the log before a case, then uninitialises the list. Later cases change the list from
 * inside a callback and from other threads while CallAll is running.
 */
#include "foundation/DelegateCallBackCtrl.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// What the callbacks saw: "<context>:<argument>" per call.
std::vector<std::string> g_Calls;

// The log puts the context first although the callback receives it second: context 2 called with
// argument 9 is logged as "2:9".
void Record(uintptr_t argument, uintptr_t context) {
    g_Calls.push_back(std::to_string(context) + ":" + std::to_string(argument));
}

class DelegateCallBack : public ::testing::Test {
protected:
    void SetUp() override {
        g_Calls.clear();
        ASSERT_EQ(list.Init(), 1);
    }
    // Uninit must also return 1 on a list that is already down, because one case ends the list
    // from a callback before this runs.
    void TearDown() override { EXPECT_EQ(list.Uninit(), 1); }

    CDelegateCallBackCtrl list;
};

} // namespace

TEST_F(DelegateCallBack, CallsInOrderOfAdditionAndRemovesByName) {
    EXPECT_EQ(list.CallAll(7), 1);
    EXPECT_TRUE(g_Calls.empty());

    EXPECT_EQ(list.AddCallBack(L"LoginWindowTimer", 1, Record), 1);
    EXPECT_EQ(list.AddCallBack(L"MainWindowTimer", 2, Record), 1);
    EXPECT_EQ(list.AddCallBack(L"DetectTradeStatusTimer", 3, Record), 1);
    list.CallAll(9);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"1:9", "2:9", "3:9"}));

    // Removal returns 1 even when no name matches, so the result does not tell whether an item
    // went. The three calls logged afterwards show that nothing did.
    EXPECT_EQ(list.RemoveCallBack(L"mainwindowtimer"), 1) << "names are case-sensitive";
    EXPECT_EQ(list.RemoveCallBack(L"Unknown"), 1);
    g_Calls.clear();
    list.CallAll(1);
    EXPECT_EQ(g_Calls.size(), 3u);

    EXPECT_EQ(list.RemoveCallBack(L"MainWindowTimer"), 1);
    g_Calls.clear();
    list.CallAll(2);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"1:2", "3:2"}));

    int index = -1;
    DELEGATECALLBACKCTRL_ITEM* item = nullptr;
    ASSERT_EQ(list.FindByName(L"DetectTradeStatusTimer", index, item), 1);
    // The item was added third, at index 2, and moved down to 1 when the one before it was
    // removed.
    EXPECT_EQ(index, 1);
    EXPECT_EQ(item->context, 3u);
    EXPECT_EQ(list.FindByName(L"MainWindowTimer", index, item), 0);

    EXPECT_EQ(list.Clear(), 1);
    g_Calls.clear();
    list.CallAll(3);
    EXPECT_TRUE(g_Calls.empty());
}

TEST_F(DelegateCallBack, OneNameTwiceGivesTwoItemsAndRemoveTakesTheOlder) {
    list.AddCallBack(L"MainWindowTimer", 1, Record);
    list.AddCallBack(L"MainWindowTimer", 2, Record);
    // A null callback is accepted on adding and passed over by CallAll, so the items around it
    // still run.
    list.AddCallBack(L"Other", 3, nullptr);
    list.CallAll(0);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"1:0", "2:0"})) << "an item without a callback is skipped";
    list.RemoveCallBack(L"MainWindowTimer");
    g_Calls.clear();
    list.CallAll(0);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"2:0"}));
}

TEST_F(DelegateCallBack, NamesMustFitTheItem) {
    const std::wstring longest(49, L'n');
    EXPECT_EQ(list.AddCallBack(longest, 1, Record), 1);
    // The longest name is 49 characters. A name of 50 is refused whole and not shortened, since a
    // cut name would be equal to the longest one and could then be found or removed in its place.
    EXPECT_EQ(list.AddCallBack(longest + L"x", 2, Record), 0);
    int index = -1;
    DELEGATECALLBACKCTRL_ITEM* item = nullptr;
    ASSERT_EQ(list.FindByName(longest, index, item), 1);
    EXPECT_EQ(std::wstring(item->szName), longest);
    list.CallAll(5);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"1:5"}));

    // Without Init, adding fails, while calling and removing return 1 as they do for an empty
    // list.
    CDelegateCallBackCtrl uninitialised;
    EXPECT_EQ(uninitialised.AddCallBack(L"x", 1, Record), 0);
    EXPECT_EQ(uninitialised.CallAll(1), 1);
    EXPECT_EQ(uninitialised.RemoveCallBack(L"x"), 1);
}

namespace {

// Callbacks are plain functions and cannot capture the fixture, so they reach the list through
// this pointer. It must be set before CallAll runs one of them.
CDelegateCallBackCtrl* g_List = nullptr;

// Adds to the list while CallAll is still on the stack of the same thread. The added item uses
// Record and adds nothing further, which lets the round come to an end.
void AddsAnother(uintptr_t argument, uintptr_t context) {
    Record(argument, context);
    g_List->AddCallBack(L"added", 99, Record);
}

void RemovesItself(uintptr_t argument, uintptr_t context) {
    Record(argument, context);
    g_List->RemoveCallBack(L"self");
}

void EndsTheList(uintptr_t argument, uintptr_t context) {
    Record(argument, context);
    g_List->Uninit();
}

} // namespace

TEST_F(DelegateCallBack, CallbacksChangeTheListWhileItRuns) {
    g_List = &list;
    // An item added during the walk is called in the same round.
    list.AddCallBack(L"first", 1, Record);
    list.AddCallBack(L"adder", 2, AddsAnother);
    list.CallAll(0);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"1:0", "2:0", "99:0"}));

    // Removing the current item skips the one behind it for this round.
    list.Clear();
    list.AddCallBack(L"self", 1, RemovesItself);
    list.AddCallBack(L"skipped", 2, Record);
    list.AddCallBack(L"third", 3, Record);
    g_Calls.clear();
    list.CallAll(4);
    // "self" at index 0 removes itself, so "skipped" slides down to index 0 while the walk goes on
    // to index 1, now "third". The next round calls both remaining items.
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"1:4", "3:4"}));
    g_Calls.clear();
    list.CallAll(5);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"2:5", "3:5"}));

    // A callback may even end the list.
    list.AddCallBack(L"end", 6, EndsTheList);
    g_Calls.clear();
    list.CallAll(6);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"2:6", "3:6", "6:6"}));
    // The list ended by its own callback behaves like one that was never initialised: it accepts
    // no more items.
    EXPECT_EQ(list.AddCallBack(L"late", 7, Record), 0);
    // The list belongs to the fixture and dies with it, so the global must not keep pointing
    // there.
    g_List = nullptr;
}

namespace {

std::atomic<int> g_Counted{0};

void Count(uintptr_t, uintptr_t) {
    ++g_Counted;
}

} // namespace

TEST_F(DelegateCallBack, OtherThreadsAddAndRemoveWhileItCalls) {
    g_Counted = 0;
    std::atomic<bool> done{false};
    std::thread caller([&] {
        while (!done) {
            list.CallAll(0);
        }
    });
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t) {
        writers.emplace_back([this, t] {
            // Each writer uses its own name, so its removal takes the item it has just added and
            // not one from another thread. That is why no writer name may be left at the end.
            const std::wstring name = L"writer" + std::to_wstring(t);
            for (int i = 0; i < 300; ++i) {
                list.AddCallBack(name, static_cast<uintptr_t>(i), Count);
                list.RemoveCallBack(name);
            }
        });
    }
    for (auto& writer : writers) {
        writer.join();
    }
    // The caller is stopped only after the writers have been joined, so calls can overlap their
    // whole run. How many callbacks ran depends on timing and is not checked.
    done = true;
    caller.join();
    int index = 0;
    DELEGATECALLBACKCTRL_ITEM* item = nullptr;
    for (int t = 0; t < 4; ++t) {
        EXPECT_EQ(list.FindByName(L"writer" + std::to_wstring(t), index, item), 0);
    }
}
