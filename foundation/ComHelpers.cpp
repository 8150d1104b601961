/*
 * Counts COM starts per thread without calling COM, tests that a control's file exists, and seeds
 * rand.
 */
#include "foundation/ComHelpers.h"

#include "foundation/TextHelpers.h"

#include <cstdlib>
#include <filesystem>

namespace {

thread_local int t_comCount = 0;
thread_local int t_comMultithreaded = 0;

} // namespace

int InitCom(int multithreaded) {
    int model = multithreaded != 0 ? 1 : 0;
    if (t_comCount == 0) {
        // The first start fixes the threading model until the count returns to 0.
        t_comMultithreaded = model;
        t_comCount = 1;
        return 1;
    }
    if (model == t_comMultithreaded) {
        ++t_comCount;
    }
    return 0;
}

int UninitCom() {
    if (t_comCount > 0) {
        --t_comCount;
    }
    return 1;
}

int RegisterComServer(std::wstring path) {
    std::error_code error;
    // With the error_code overload, a failed file lookup answers 0 instead of throwing.
    return !path.empty() && std::filesystem::is_regular_file(WideToUtf8(path), error) ? 1 : 0;
}

int SeedRandom(unsigned seed) {
    srand(seed);
    return 1;
}
