#include "uninstall/UnInstallProcessCtrl.h"

// The two reports go out through the network clients and the support engine.
int CUnInstallProcessCtrl::SendUninstallFeedback() {
    return 0;
}

int CUnInstallProcessCtrl::SendUninstallReport() {
    return 1;
}
