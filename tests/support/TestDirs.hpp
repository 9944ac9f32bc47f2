#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

// The source tree and its test data: from KESTREL_SOURCE_DIR and
// KESTREL_TEST_DATA when set, else found from where this header lies
// (tests/support/ in the source tree), so that a test program started by
// hand or by a runner that drops part of the environment still finds them.
inline std::string KestrelSourceDir() {
    if (const char* env = std::getenv("KESTREL_SOURCE_DIR"); env && *env) return env;
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().string();
}

inline std::string KestrelTestData() {
    if (const char* env = std::getenv("KESTREL_TEST_DATA"); env && *env) return env;
    return KestrelSourceDir() + "/tests/data";
}
