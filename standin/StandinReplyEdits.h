#pragma once

#include <map>
#include <mutex>
#include <set>
#include <string>

class CZYKPackageCtrl;

// Test switches of the stand-in servers beyond the package server's faults: successful replies
// with fields given another value or left out. Thread-safe.
class CStandinReplyEdits {
public:
    void OverrideText(const std::wstring& name, const std::wstring& value);
    void OverrideInt(const std::wstring& name, int value);
    void Drop(const std::wstring& name);
    void Clear();

    // Copies the reply's readable fields into out with the edits applied.
    void Apply(const CZYKPackageCtrl& reply, CZYKPackageCtrl& out);

private:
    std::mutex m_Mutex;
    std::map<std::wstring, std::wstring> m_Texts;
    std::map<std::wstring, int> m_Ints;
    std::set<std::wstring> m_Dropped;
};
