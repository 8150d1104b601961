#pragma once

// Counts a change the program makes to a control (not the user) for its lifetime, so that the
// control can keep such changes from reporting events.
class CProgramChange {
public:
    explicit CProgramChange(int& counter) : m_rCounter(counter) { ++m_rCounter; }
    ~CProgramChange() { --m_rCounter; }
    CProgramChange(const CProgramChange&) = delete;
    CProgramChange& operator=(const CProgramChange&) = delete;

private:
    int& m_rCounter;
};
