#pragma once

#include <cstdio>
#include <cstdlib>

// A property a harness holds whatever the input: when it fails, the input is a finding, and
// the run stops there as on a crash, so that libFuzzer keeps the input.
inline void fuzzCheck(bool holds, const char* what) {
    if (holds)
        return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}
