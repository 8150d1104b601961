#pragma once

#include "foundation/Utf16Less.h"

#include <functional>
#include <map>
#include <string>

// Picks the key order of CMapCtrl: texts by UTF-16 code units, everything else by its less-than.
template <class K> struct MapCtrlKeyLess { using Type = std::less<K>; };
template <> struct MapCtrlKeyLess<std::wstring> { using Type = Utf16Less; };

// A keyed, ordered map that reports success as 1 or 0 and never throws for a missing key.
// Pointer values are never deleted: their objects belong to the map's owner. Not locked: the
// owner serialises access.
template <class K, class V> class CMapCtrl {
public:
    CMapCtrl() = default;
    virtual ~CMapCtrl() { m_Map.clear(); }

    // Never overwrites: 0 when the key is present already.
    int Add(const K& key, const V& value) { return m_Map.emplace(key, value).second ? 1 : 0; }

    int Get(const K& key, V& value) const {
        auto it = m_Map.find(key);
        if (it == m_Map.end()) {
            return 0;
        }
        value = it->second;
        return 1;
    }

    // Replaces the value of a present key; inserts nothing.
    int Set(const K& key, const V& value) {
        auto it = m_Map.find(key);
        if (it == m_Map.end()) {
            return 0;
        }
        it->second = value;
        return 1;
    }

    // The entry at a position in ascending key order; walks from the smallest key.
    int GetAt(unsigned index, K& key, V& value) const {
        if (index >= m_Map.size()) {
            return 0;
        }
        auto it = m_Map.begin();
        std::advance(it, index);
        key = it->first;
        value = it->second;
        return 1;
    }

    int Remove(const K& key) { return m_Map.erase(key) != 0 ? 1 : 0; }

    int Size() const { return static_cast<int>(m_Map.size()); }

    int Clear() {
        m_Map.clear();
        return 1;
    }

private:
    std::map<K, V, typename MapCtrlKeyLess<K>::Type> m_Map;
};
