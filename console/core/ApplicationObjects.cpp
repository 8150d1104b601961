/*
 * Keeps one atomic pointer to the installed object set and falls back to a static empty set while
 * that pointer is null.
 */
#include "console/core/ApplicationObjects.h"

#include <atomic>

namespace {
CApplicationObjects g_EmptyObjects;
std::atomic<CApplicationObjects*> g_pInstalled{nullptr};
} // namespace

CApplicationObjects& GetApplicationObjects() {
    CApplicationObjects* installed = g_pInstalled.load();
    return installed != nullptr ? *installed : g_EmptyObjects;
}

CApplicationObjects* InstallApplicationObjects(CApplicationObjects* objects) {
    return g_pInstalled.exchange(objects);
}
