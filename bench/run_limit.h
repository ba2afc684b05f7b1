#pragma once

// A bound on how long a benchmark program may run. A program that stops
// making progress (a window that refuses to close, a reply that never comes)
// must not keep a benchmark script waiting forever: past the limit it says
// so and ends with status 124, as timeout(1) would.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace tickora::bench {

class RunLimit {
public:
    explicit RunLimit(std::chrono::seconds limit, const char* program)
    {
        std::thread([limit, program] {
            std::this_thread::sleep_for(limit);
            std::fprintf(stderr, "%s: stopped after its limit of %lld s\n", program,
                         static_cast<long long>(limit.count()));
            std::fflush(stderr);
            std::_Exit(124);
        }).detach();
    }
};

} // namespace tickora::bench
