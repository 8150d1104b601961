#pragma once

#include <string>

// COM start and stop, control self-registration and the C random seed. There is no COM on this
// platform: the calls keep the original's answers (a second start on one thread answers 0) and
// otherwise do nothing.

// 1 for the first start on this thread; 0 for a repeated start (which still counts and needs its own
// UninitCom) and for a start asking the other threading model, which does not count.
int InitCom(int multithreaded);
int UninitCom();
// Controls need no registration here: 1 when the control's file exists (nothing else is done), 0
// when there is no such file.
int RegisterComServer(std::wstring path);
// Seeds the C library's generator; nothing that needs secrecy draws from it. 1.
int SeedRandom(unsigned seed);
