#pragma once

#include <string>

class CWindowsUI_Window;

// Saves what a shown window looks like as "<build>/shots/console/<name>.png", for people to look
// at; fails the test when nothing could be grabbed or written.
void SaveWindowShot(CWindowsUI_Window* window, const std::string& name);
