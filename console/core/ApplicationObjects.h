#pragma once

class CApplicationConfigFile;
class CApplicationDumpManage;
class CApplicationEnv;
class CDataBaseEngine;
class CDateTimeWindow;
class CMerchantInfoManage;
class CNetWorkEngine_AccountAuthServer;
class CNetWorkEngine_SupportServer;
class CNetWorkEngine_TessmorServer;
class CSystemConfig;
class CTessmorService;
class CTessmorUser;
class CVarMemoryPoolCtrl;
class CWindowsUICtrl;
class IMainWindowInterface;

// The console's long-lived objects, as the application object builds them: every window reaches
// the shared objects through the one installed set. Not owned here; each is null until built.
// Window tests install a set of their own holding only the objects the window uses.
struct CApplicationObjects {
    CVarMemoryPoolCtrl* m_pMemoryPool = nullptr;
    CApplicationEnv* m_pApplicationEnv = nullptr;
    CApplicationDumpManage* m_pDumpManage = nullptr;
    CApplicationConfigFile* m_pConfigFile = nullptr;
    CWindowsUICtrl* m_pSkinManager = nullptr;
    CDataBaseEngine* m_pDataBaseEngine = nullptr;
    CNetWorkEngine_AccountAuthServer* m_pAccountEngine = nullptr;
    CNetWorkEngine_TessmorServer* m_pTessmorEngine = nullptr;
    CNetWorkEngine_SupportServer* m_pSupportEngine = nullptr;
    CSystemConfig* m_pSystemConfig = nullptr;
    CTessmorService* m_pTessmorService = nullptr;
    CTessmorUser* m_pTessmorUser = nullptr;
    CMerchantInfoManage* m_pMerchantManage = nullptr;
    CDateTimeWindow* m_pDateTimeWindow = nullptr;
    IMainWindowInterface* m_pMainWindow = nullptr;
};

// The installed set (never null: an empty set until one is installed).
CApplicationObjects& GetApplicationObjects();
// Installs a set and returns the previous one (null when the empty set was installed); null puts
// the empty set back. Installed on the user-interface thread before any window is built.
CApplicationObjects* InstallApplicationObjects(CApplicationObjects* objects);

// Installs a set for one scope (a window test) and puts the previous one back.
class CApplicationObjectsScope {
public:
    explicit CApplicationObjectsScope(CApplicationObjects& objects)
        : m_pPrevious(InstallApplicationObjects(&objects)) {}
    ~CApplicationObjectsScope() { InstallApplicationObjects(m_pPrevious); }
    CApplicationObjectsScope(const CApplicationObjectsScope&) = delete;
    CApplicationObjectsScope& operator=(const CApplicationObjectsScope&) = delete;

private:
    CApplicationObjects* m_pPrevious;
};
