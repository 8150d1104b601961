#pragma once

#include <iterator>
#include <vector>

// A list in insertion order that reports success as 1 or 0. Pointer elements are never deleted.
// Not locked: the owner serialises access.
template <class T> class CVectorCtrl {
public:
    CVectorCtrl() = default;
    virtual ~CVectorCtrl() { m_Vector.clear(); }

    int Add(const T& value) {
        m_Vector.push_back(value);
        return 1;
    }

    // A copy of the element; for an index past the end an empty value (empty text, null pointer).
    T GetAt(unsigned index) const {
        if (index >= m_Vector.size()) {
            return T{};
        }
        return m_Vector[index];
    }

    // Later elements move up by one.
    int RemoveAt(unsigned index) {
        if (index >= m_Vector.size()) {
            return 0;
        }
        auto it = m_Vector.begin();
        std::advance(it, index);
        m_Vector.erase(it);
        return 1;
    }

    int Size() const { return static_cast<int>(m_Vector.size()); }

    int Clear() {
        m_Vector.clear();
        return 1;
    }

private:
    std::vector<T> m_Vector;
};
