/*
 * Exercises the four container wrappers through calls that report 1 for done and 0 for refused.
 * The map cases fill a map in scrambled order and then read it back by key or by position, which
 * shows how keys are compared. The list and array cases probe one index past the end, then remove
 * or free and check what is left. Lookups that miss must leave output variables alone or yield an
 * empty value, so several cases preload a recognisable value before the call.
 */
#include "foundation/ArrayCtrl.h"
#include "foundation/MapCtrl.h"
#include "foundation/PtrArrayCtrl.h"
#include "foundation/VectorCtrl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

// Add and Set split the work of an ordinary map assignment. Adding "k" a second time returns 0 and
// the stored 1 survives, while Set on an absent key returns 0 and the size stays 1. Changing an
// existing entry therefore takes Set, and creating one takes Add.
TEST(MapCtrl, AddNeverOverwritesAndSetNeverInserts) {
    CMapCtrl<std::wstring, int> map;
    EXPECT_EQ(map.Add(L"k", 1), 1);
    EXPECT_EQ(map.Add(L"k", 2), 0);
    int value = -1;
    EXPECT_EQ(map.Get(L"k", value), 1);
    EXPECT_EQ(value, 1);

    EXPECT_EQ(map.Set(L"absent", 5), 0);
    EXPECT_EQ(map.Size(), 1);
    EXPECT_EQ(map.Get(L"absent", value), 0);
    EXPECT_EQ(value, 1) << "a missing key leaves the output untouched";

    EXPECT_EQ(map.Set(L"k", 7), 1);
    EXPECT_EQ(map.Get(L"k", value), 1);
    EXPECT_EQ(value, 7);

    EXPECT_EQ(map.Remove(L"k"), 1);
    EXPECT_EQ(map.Remove(L"k"), 0);
    EXPECT_EQ(map.Size(), 0);
}

// Position follows key order, not insertion order. The keys b, A, a come back as A (0x41), a
// (0x61), b (0x62), so index 2 is b, and index 3 equals the size and is refused.
TEST(MapCtrl, GetAtWalksInCodeUnitOrderAndStopsAtSize) {
    CMapCtrl<std::wstring, std::wstring> map;
    map.Add(L"b", L"1");
    map.Add(L"A", L"2");
    map.Add(L"a", L"3");
    std::wstring key, value;
    ASSERT_EQ(map.GetAt(0, key, value), 1);
    EXPECT_EQ(key, L"A");
    EXPECT_EQ(value, L"2");
    ASSERT_EQ(map.GetAt(2, key, value), 1);
    EXPECT_EQ(key, L"b");
    // Overwrites the key read before, so that a refused GetAt that still wrote to its output would
    // show up.
    key = L"untouched";
    EXPECT_EQ(map.GetAt(3, key, value), 0);
    EXPECT_EQ(key, L"untouched");
    EXPECT_EQ(map.Clear(), 1);
    EXPECT_EQ(map.GetAt(0, key, value), 0);
}

TEST(MapCtrl, TextKeysSortAsUtf16CodeUnits) {
    // In UTF-16 a character above U+FFFF is a surrogate pair (D800..DFFF) and so sorts after U+D7FF
    // but before U+E000..U+FFFF, unlike in UTF-32 order.
    const std::wstring emoji(1, static_cast<wchar_t>(0x1F600));
    // The emoji 1F600 becomes the pair D83D DE00 in UTF-16. Its first unit D83D lies above D7FF
    // and below E000, so it must land between hangul and privateUse, although its code point is
    // the largest here.
    const std::wstring privateUse(1, static_cast<wchar_t>(0xE000));
    const std::wstring hangul(1, static_cast<wchar_t>(0xD7FF));
    const std::wstring replacement(1, static_cast<wchar_t>(0xFFFD));
    const std::wstring cjk = L"\u4E2D";
    CMapCtrl<std::wstring, int> map;
    // The keys go in unsorted, with the empty text in the middle, so the expected order can come
    // only from the comparison.
    for (const auto& key : std::vector<std::wstring>{replacement, emoji, L"a" + emoji, L"a", std::wstring(),
                                                     privateUse, hangul, cjk, L"B"}) {
        ASSERT_EQ(map.Add(key, 0), 1);
    }
    std::vector<std::wstring> order;
    for (int i = 0; i < map.Size(); ++i) {
        std::wstring key;
        int value = 0;
        ASSERT_EQ(map.GetAt(static_cast<unsigned>(i), key, value), 1);
        order.push_back(key);
    }
    EXPECT_EQ(order, (std::vector<std::wstring>{std::wstring(), L"B", L"a", L"a" + emoji, cjk, hangul, emoji,
                                                privateUse, replacement}));
}

TEST(MapCtrl, Utf16OrderIsStrictAndKeepsDistinctTextsApart) {
    // A lone surrogate pair has the same UTF-16 form as the character it encodes; the map must
    // still keep the two texts as two keys.
    const std::wstring pair{static_cast<wchar_t>(0xD83D), static_cast<wchar_t>(0xDE00)};
    const std::wstring emoji(1, static_cast<wchar_t>(0x1F600));
    // Compare looks at the UTF-16 form alone and reports a tie here. The ordering used for the map
    // needs a further tie-break, because an ordered map treats two keys as one when neither is
    // less than the other.
    EXPECT_EQ(Utf16Less::Compare(pair, emoji), 0);
    Utf16Less less;
    // Exactly one direction may be true. Both false would merge the keys, and both true would
    // break the strict ordering a sorted container depends on.
    EXPECT_NE(less(pair, emoji), less(emoji, pair));
    CMapCtrl<std::wstring, int> map;
    EXPECT_EQ(map.Add(pair, 1), 1);
    EXPECT_EQ(map.Add(emoji, 2), 1);
    EXPECT_EQ(map.Size(), 2);

    const std::wstring high1(1, static_cast<wchar_t>(0x10000));
    const std::wstring high2(1, static_cast<wchar_t>(0x10FFFF));
    // 0x110000 is one past the last Unicode code point and has no surrogate pair, yet it still
    // needs a fixed place, here after 0x10FFFF.
    const std::wstring outside(1, static_cast<wchar_t>(0x110000));
    EXPECT_TRUE(less(high1, high2));
    EXPECT_TRUE(less(high2, outside));
    EXPECT_TRUE(less(L"ab", L"abc"));
    EXPECT_FALSE(less(L"abc", L"abc"));
}

TEST(MapCtrl, NumericAndPointerValues) {
    CMapCtrl<long, int*> map;
    // The unique_ptr stays the owner and the map holds a plain pointer, so Clear must drop the
    // entry without deleting the int.
    auto owned = std::make_unique<int>(42);
    map.Add(30, owned.get());
    map.Add(-5, nullptr);
    long key = 0;
    int* value = nullptr;
    // Numeric keys sort by value: -5 was added second but sits at index 0.
    ASSERT_EQ(map.GetAt(0, key, value), 1);
    EXPECT_EQ(key, -5);
    ASSERT_EQ(map.GetAt(1, key, value), 1);
    EXPECT_EQ(value, owned.get());
    map.Clear();
    EXPECT_EQ(*owned, 42) << "clearing leaves the pointed-to object alone";
}

TEST(VectorCtrl, RemoveAtShiftsAndOutOfRangeIsHarmless) {
    CVectorCtrl<std::wstring> list;
    list.Add(L"x");
    list.Add(L"y");
    list.Add(L"z");
    EXPECT_EQ(list.RemoveAt(3), 0);
    EXPECT_EQ(list.Size(), 3);
    EXPECT_EQ(list.RemoveAt(1), 1);
    ASSERT_EQ(list.Size(), 2);
    EXPECT_EQ(list.GetAt(0), L"x");
    EXPECT_EQ(list.GetAt(1), L"z");
    // Reading past the end returns a default value, an empty string here and a null pointer for
    // the pointer list below. A caller cannot tell that from a stored empty element without
    // checking Size.
    EXPECT_EQ(list.GetAt(2), L"");
    EXPECT_EQ(list.Clear(), 1);
    EXPECT_EQ(list.Size(), 0);

    int a = 1;
    CVectorCtrl<int*> pointers;
    pointers.Add(&a);
    EXPECT_EQ(pointers.GetAt(0), &a);
    EXPECT_EQ(pointers.GetAt(1), nullptr);
}

TEST(PtrArrayCtrl, RemoveAtMovesLaterPointersDown) {
    int a = 0, b = 0, c = 0;
    CPtrArrayCtrl array;
    array.push_back(&a);
    array.push_back(&b);
    array.push_back(&c);
    EXPECT_EQ(array.RemoveAt(3), 0);
    EXPECT_EQ(array.RemoveAt(0), 1);
    EXPECT_EQ(array, (std::vector<void*>{&b, &c}));
    // After the first removal c has moved from index 2 to index 1, so this call takes c and leaves
    // b.
    EXPECT_EQ(array.RemoveAt(1), 1);
    EXPECT_EQ(array, (std::vector<void*>{&b}));
}

TEST(ArrayCtrl, SlotsStartNullAndRangeIsChecked) {
    int a = 0;
    CArrayCtrl array(4);
    ASSERT_EQ(array.IsInitialized(), 1);
    EXPECT_EQ(array.GetCount(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(array.GetAt(i), nullptr);
    }
    EXPECT_EQ(array.SetAt(3, &a), 1);
    EXPECT_EQ(array.GetAt(3), &a);
    // The valid indexes of four slots are 0 to 3. Both 4 and -1 are refused by SetAt and read as
    // null by GetAt.
    EXPECT_EQ(array.SetAt(4, &a), 0);
    EXPECT_EQ(array.SetAt(-1, &a), 0);
    EXPECT_EQ(array.GetAt(4), nullptr);
    EXPECT_EQ(array.GetAt(-1), nullptr);

    // Free drops the slots and the count together, so index 3, valid a moment ago, now reads as
    // null and writing to slot 0 fails. An array built with size 0 starts in that same
    // uninitialised state.
    EXPECT_EQ(array.Free(), 1);
    EXPECT_EQ(array.IsInitialized(), 0);
    EXPECT_EQ(array.GetCount(), 0);
    EXPECT_EQ(array.GetAt(3), nullptr);
    EXPECT_EQ(array.SetAt(0, &a), 0);

    CArrayCtrl empty(0);
    EXPECT_EQ(empty.IsInitialized(), 0);
    EXPECT_EQ(empty.GetAt(0), nullptr);
}
