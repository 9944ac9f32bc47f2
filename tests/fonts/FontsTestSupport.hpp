#pragma once

#include "afm/AfmTestSupport.hpp"
#include "support/ScopedGuards.hpp"
#include "support/TempDir.hpp"

#include <sys/resource.h>

#include <csignal>
#include <optional>
#include <string>

namespace fontstest {

using afmtest::exists;
using afmtest::readFile;
using afmtest::writeFile;
using testfiles::ScopedEnv;
using testfiles::TempDir;
using afmtest::UrwDir;
using afmtest::X11Type1Dir;

// A hand-written Type 1 header: the public part up to "eexec", with the
// given lines inside the /FontInfo dictionary and after it, and a made-up
// private part that no reader looks at.
inline std::string pfaHeader(const std::string& fontInfo, const std::string& afterEexec = "") {
    return "%!PS-AdobeFont-1.0: Test 001.000\n"
           "11 dict begin\n"
           "/FontInfo 8 dict dup begin\n" +
           fontInfo +
           "end readonly def\n"
           "/FontName /Test def\n"
           "currentfile eexec\n" +
           afterEexec + "0123456789abcdef\n";
}

// Copies one of the installed URW fonts (.pfb) into dir; answers the copy's path.
inline std::string copyUrwFont(const std::string& name, const std::string& dir) {
    const std::string to = dir + "/" + name;
    writeFile(to, readFile(std::string(X11Type1Dir) + "/" + name));
    return to;
}

// While it lives, no file this process writes may grow beyond limit bytes
// (a full disk, as writers see it: EFBIG instead of SIGXFSZ).
struct FileSizeLimit {
    explicit FileSizeLimit(rlim_t limit) : lowered(RLIMIT_FSIZE, limit) {}
    testfiles::ScopedSignal ignored{SIGXFSZ, SIG_IGN};
    testfiles::ScopedLimit lowered;
};

}  // namespace fontstest
