#pragma once

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "afm/AfmRelease.hpp"
#include "platform/afmparse/AfmParser.hpp"
#include "support/ScopedGuards.hpp"
#include "support/TempDir.hpp"
#include "support/TestDirs.hpp"

namespace afmtest {

// The installed URW base 35 fonts: .t1 fonts with their AFM files, and the
// same fonts as .pfb in the X11 font directory.
inline const char* const UrwDir = "/usr/share/fonts/type1/urw-base35";
inline const char* const X11Type1Dir = "/usr/share/fonts/X11/Type1";

// The fixtures in tests/data/afm.
inline std::string fixture(const std::string& name) { return KestrelTestData() + "/afm/" + name; }

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

inline bool exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

inline std::vector<std::string> listDir(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d)) {
            std::string n = e->d_name;
            if (n != "." && n != "..") names.push_back(n);
        }
        ::closedir(d);
    }
    return names;
}

inline std::vector<std::string> installedAfmFiles() {
    std::vector<std::string> files;
    for (const std::string& n : listDir(UrwDir)) {
        if (n.size() > 4 && n.compare(n.size() - 4, 4, ".afm") == 0) files.push_back(std::string(UrwDir) + "/" + n);
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The other real AFM files Debian installs, where their packages are:
// TeX Gyre (tex-gyre, with fractional widths and many kerning pairs) and
// the two of groff's PostScript device (groff-base).
inline std::vector<std::string> otherInstalledAfmFiles() {
    std::vector<std::string> files;
    const std::string gyre = "/usr/share/texmf/fonts/afm/public/tex-gyre";
    for (const std::string& n : listDir(gyre)) {
        if (n.size() > 4 && n.compare(n.size() - 4, 4, ".afm") == 0) files.push_back(gyre + "/" + n);
    }
    const std::string groff = "/usr/share/groff/current/font/devps";
    for (const char* n : {"/freeeuro.afm", "/generate/symbolsl.afm"}) {
        if (exists(groff + n)) files.push_back(groff + n);
    }
    std::sort(files.begin(), files.end());
    return files;
}

// A private directory for a test, and an environment variable set for the
// length of a scope.
using testfiles::ScopedEnv;
using testfiles::TempDir;

struct FontInfoDeleter {
    void operator()(XpFontInfo* fi) const { kestrel::releaseFontInfo(fi); }
};
using FontInfoPtr = std::unique_ptr<XpFontInfo, FontInfoDeleter>;

// Parses text; the result code goes to rc.
inline FontInfoPtr parseText(const std::string& text, int& rc, int flags = AfmAll) {
    XpFontInfo* fi = nullptr;
    std::FILE* f = text.empty() ? std::tmpfile() : ::fmemopen(const_cast<char*>(text.data()), text.size(), "rb");
    rc = parseFile(f, &fi, flags);
    if (f) std::fclose(f);
    return FontInfoPtr(fi);
}

inline FontInfoPtr parsePath(const std::string& path, int& rc) {
    return parseText(readFile(path), rc);
}

// What a writer function puts on a stream.
template <typename Fn>
std::string capture(Fn&& write) {
    char* buf = nullptr;
    std::size_t len = 0;
    std::FILE* f = ::open_memstream(&buf, &len);
    write(f);
    std::fclose(f);
    std::string out(buf ? buf : "", len);
    std::free(buf);
    return out;
}

}  // namespace afmtest
