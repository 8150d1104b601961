#include <csignal>

namespace {

// Every program of the system ignores SIGPIPE from its start, so that a peer closing a socket is
// an error return, never the end of the process. The test programs do the same before any test
// runs: the in-process stand-ins write to clients that may already have gone.
const bool kSigPipeIgnored = [] {
    std::signal(SIGPIPE, SIG_IGN);
    return true;
}();

} // namespace
