/*
 * Hands the command line to RunUITests and returns its result as exit code.
 */
#include "tests/support/ui/UITestMain.h"

int main(int argc, char** argv) {
    return RunUITests(argc, argv);
}
