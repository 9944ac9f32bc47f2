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

namespace afmtest {

// The installed URW base 35 fonts: .t1 fonts with their AFM files, and the
// same fonts as .pfb in the X11 font directory.
inline const char* const UrwDir = "/usr/share/fonts/type1/urw-base35";
inline const char* const X11Type1Dir = "/usr/share/fonts/X11/Type1";

// The fixtures: KESTREL_TEST_DATA, else the data folder beside this file's.
inline std::string fixture(const std::string& name) {
    const char* data = std::getenv("KESTREL_TEST_DATA");
    if (data && *data) return std::string(data) + "/afm/" + name;
    std::string here = __FILE__;
    return here.substr(0, here.rfind('/')) + "/../data/afm/" + name;
}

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

// A private directory, removed with its contents at the end of the test.
class TempDir {
public:
    TempDir() {
        std::string templ = "/tmp/kestrel-afmtest-XXXXXX";
        if (::mkdtemp(templ.data())) m_path = templ;
    }
    ~TempDir() { removeTree(m_path); }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }

    static void removeTree(const std::string& path) {
        if (path.empty()) return;
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) return;
        if (S_ISDIR(st.st_mode)) {
            for (const std::string& n : listDir(path)) removeTree(path + "/" + n);
            ::rmdir(path.c_str());
        } else {
            ::unlink(path.c_str());
        }
    }

private:
    std::string m_path;
};

// Sets an environment variable for the length of a scope.
class EnvGuard {
public:
    EnvGuard(const char* name, const std::string& value) : m_name(name) {
        if (const char* old = std::getenv(name)) m_old = old, m_had = true;
        ::setenv(name, value.c_str(), 1);
    }
    ~EnvGuard() {
        if (m_had) ::setenv(m_name.c_str(), m_old.c_str(), 1);
        else ::unsetenv(m_name.c_str());
    }
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;

private:
    std::string m_name;
    std::string m_old;
    bool m_had = false;
};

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
