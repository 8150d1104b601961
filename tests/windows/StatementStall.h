#pragma once

#include <functional>

class CDataBaseCtrl;

// What a window shows while its statement is held up: the statement waits for the connection,
// which another thread holds for a while, and the wait cursor is looked at from inside the wait
// through calls the user-interface thread serves (a window that blocks the user-interface thread
// answers them only after the statement).
struct StatementStallLooks {
    int early = -1; // the wait cursor 50 ms into the statement
    int late = -1;  // and 450 ms into it
    int after = -1; // once the click has returned
};

// Holds db's lock for holdMs (at least 600) while click runs on the user-interface thread.
StatementStallLooks RunWithStalledStatement(CDataBaseCtrl* db, int holdMs,
                                            const std::function<void()>& click);

// 1 while the application shows the wait cursor.
int WaitCursorShown();
