#pragma once

#include "ui/WindowsUITypes.h"

#include <string>

// The program's resources by integer identifier. A module keeps one folder per resource type;
// the types are searched in the order "RCDATA", "PNG", "BITMAP", "ICON", "MENU" and the first
// type that holds the identifier is taken.

// The program's own module: the resources compiled into the program (":/res").
HINSTANCE GetProgramInstance();
// The path of resource id (null module: the program's); type names a type or is empty to search
// them all. 1 found; the type found goes to foundType when given.
int UIFindResource(HINSTANCE module, unsigned id, const std::wstring& type, std::wstring& path,
                   std::wstring* foundType = nullptr);
// The bytes of a resource of any type; 0 when there is none or it cannot be read.
int LoadResourceData(unsigned id, HINSTANCE module, std::string& bytes);
// An icon resource of the program; a null icon when there is none.
HICON UILoadIconResource(HINSTANCE module, unsigned id);
