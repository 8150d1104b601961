#pragma once

#include "foundation/WinTypes.h"

#include <string>
#include <vector>

// An open key of the key store (the registry of this system). The predefined roots are never
// freed; any other key returned by CRegisteryCtrl belongs to the caller, who closes it.
struct HKEY__;
using HKEY = HKEY__*;

extern HKEY const HKEY_CLASSES_ROOT;
extern HKEY const HKEY_CURRENT_USER;
extern HKEY const HKEY_LOCAL_MACHINE;
extern HKEY const HKEY_USERS;

// Closes a key; a null key or a predefined root is left alone. 1.
int RegCloseKey(HKEY key);

// Registry keys and values over the key store. Sub-key paths use "\" between names. Keeps no
// state; any thread may call it. Writes are safe against another process writing the same key.
class CRegisteryCtrl {
public:
    CRegisteryCtrl() = default;
    virtual ~CRegisteryCtrl() = default;

    HKEY OpenKey(HKEY parent, std::wstring subKey);
    HKEY CreateKey(HKEY parent, std::wstring subKey);
    // Deletes the key and everything below it, children before their parents.
    int DeleteKeyTree(HKEY parent, std::wstring subKey);
    // Appends the relative paths of the sub-keys in pre-order, each behind prefix + "\".
    int EnumSubKeys(HKEY key, int recursive, std::vector<std::wstring>& list, std::wstring prefix);
    // An empty value name writes the key's default value; the text is stored with its terminator.
    int SetStringValue(HKEY key, std::wstring name, std::wstring data);
    int SetDWordValue(HKEY key, std::wstring name, DWORD data);
    // Any value type is read as text, up to its first zero character.
    int QueryStringValue(HKEY key, std::wstring name, std::wstring& data);
    int QueryDWordValue(HKEY key, std::wstring name, DWORD& data);
    int DeleteValue(HKEY key, std::wstring name);
    int CloseKey(HKEY key);
    // There is no shell association cache to refresh here. 1.
    int NotifyAssocChanged();
    // There is no registry editor here, and the one file the system imports (the chart control's)
    // has nothing to register on this platform: 1 when the file exists (nothing else is done), 0
    // when there is no such file.
    int ImportRegFile(std::wstring path, int silent);
};
