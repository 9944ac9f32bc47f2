// The only source file that includes Xlib: its Window, Font, Status, Bool
// and None would clash with the toolkit's names anywhere else.
#include "fonts/XFontPath.hpp"

#include "platform/tools/DirEntry.hpp"

#include <X11/Xlib.h>

#include <cstdio>
#include <vector>

namespace {

// X protocol errors of the requests made here are collected instead of
// ending the process (Xlib's default handler exits). Set only around one
// request and its synchronisation, on the GUI thread.
int g_errors = 0;

int countError(Display*, XErrorEvent*) {
    ++g_errors;
    return 0;
}

class ErrorTrap {
public:
    ErrorTrap() : m_old(XSetErrorHandler(countError)) { g_errors = 0; }
    ~ErrorTrap() { XSetErrorHandler(m_old); }
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;
    bool Failed() const { return g_errors != 0; }

private:
    XErrorHandler m_old;
};

bool hasFontsDir(const String& directory) { return (DirEntry(directory) + "fonts.dir").Exists(); }

}  // namespace

StringList GetXFontPath(_XDisplay* display) {
    StringList path;
    if (!display) return path;
    int count = 0;
    char** elements = XGetFontPath(display, &count);
    if (!elements) return path;
    for (int i = 0; i < count; ++i) path.emplace_back(elements[i]);
    XFreeFontPath(elements);
    return path;
}

bool SetXFontPath(_XDisplay* display, const StringList& path) {
    if (!display) return false;
    std::vector<char*> elements;
    elements.reserve(path.size());
    for (const String& e : path) elements.push_back(const_cast<char*>(e.GetBuffer()));
    ErrorTrap trap;
    XSetFontPath(display, elements.data(), static_cast<int>(elements.size()));
    // Waits until the server has processed the request, keeping pending
    // events for the toolkit.
    XSync(display, False);
    return !trap.Failed();
}

StringList FontPathDirectories(const StringList& path) {
    StringList dirs;
    dirs.reserve(path.size());
    for (const String& e : path) dirs.push_back(e.GetToken(0, ':'));
    return dirs;
}

void AddToXFontPath(const String& directories, _XDisplay* display) {
    if (!display || directories.IsEmpty()) return;
    StringList path = GetXFontPath(display);
    bool setInThisCall = false;
    bool alreadyOn = false;
    const std::size_t parts = directories.GetTokenCount(':');
    for (std::size_t i = 0; i < parts; ++i) {
        const String dir = directories.GetToken(i, ':');
        if (dir.IsEmpty() || !hasFontsDir(dir)) continue;
        bool found = false;
        for (const String& e : path) found = found || e == dir;
        if (found) {
            alreadyOn = true;
            continue;
        }
        path.push_back(dir);
        if (SetXFontPath(display, path)) {
            setInThisCall = true;
        } else {
            std::fprintf(stderr, "Warning: the X server does not take %s into its font path\n", dir.GetBuffer());
            path.pop_back();
        }
    }
    // Setting the same path makes the server read the fonts.dir files of
    // its directories again, so fonts just added there become visible.
    if (alreadyOn && !setInThisCall) SetXFontPath(display, path);
}

_XDisplay* OpenXDisplay(const String& name) {
    return XOpenDisplay(name.IsEmpty() ? nullptr : name.GetBuffer());
}

void CloseXDisplay(_XDisplay* display) {
    if (display) XCloseDisplay(display);
}
