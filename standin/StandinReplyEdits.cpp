/*
 * Turns a finished server reply into an altered copy. Callers queue overrides and drops by field
 * name, and Apply then copies the reply field by field, skips the dropped names and writes the
 * overrides last. The edits stay in force for later replies until Clear. One mutex guards the
 * three containers, so edits may change while another thread applies them.
 */
#include "standin/StandinReplyEdits.h"

#include "protocol/ZYKPackageCtrl.h"

void CStandinReplyEdits::OverrideText(const std::wstring& name, const std::wstring& value) {
    std::lock_guard<std::mutex> guard(m_Mutex);
    m_Texts[name] = value;
}

void CStandinReplyEdits::OverrideInt(const std::wstring& name, int value) {
    std::lock_guard<std::mutex> guard(m_Mutex);
    m_Ints[name] = value;
}

void CStandinReplyEdits::Drop(const std::wstring& name) {
    std::lock_guard<std::mutex> guard(m_Mutex);
    m_Dropped.insert(name);
}

void CStandinReplyEdits::Clear() {
    std::lock_guard<std::mutex> guard(m_Mutex);
    m_Texts.clear();
    m_Ints.clear();
    m_Dropped.clear();
}

void CStandinReplyEdits::Apply(const CZYKPackageCtrl& reply, CZYKPackageCtrl& out) {
    std::lock_guard<std::mutex> guard(m_Mutex);
    std::wstring name;
    int type = 0;
    // The type code picks the getter and setter: 0 bool, 1 string, 2 date and time, 6 int, 9
    // binary, 10 double. A field of another type is not copied.
    for (int i = 0; reply.GetParamAt(i, name, type); ++i) {
        if (m_Dropped.count(name) != 0)
            continue;
        switch (type) {
        case 0: {
            int v = 0;
            if (reply.GetBool(name, v))
                out.SetBool(name, v);
            break;
        }
        case 1: {
            std::wstring v;
            if (reply.GetString(name, v))
                out.SetString(name, v);
            break;
        }
        case 2: {
            SYSTEMTIME v{};
            if (reply.GetDateTime(name, v))
                out.SetDateTime(name, v);
            break;
        }
        case 6: {
            int v = 0;
            if (reply.GetInt(name, v))
                out.SetInt(name, v);
            break;
        }
        case 9: {
            const uint8_t* data = nullptr;
            size_t length = 0;
            if (reply.GetBinary(name, data, length))
                out.SetBinary(name, data, length);
            break;
        }
        case 10: {
            double v = 0;
            if (reply.GetDouble(name, v))
                out.SetDouble(name, v);
            break;
        }
        default:
            break;
        }
    }
    // Overrides do not look at m_Dropped, so a name that is both dropped and overridden is still
    // written to out.
    for (const auto& [field, value] : m_Texts)
        out.SetString(field, value);
    for (const auto& [field, value] : m_Ints)
        out.SetInt(field, value);
}
