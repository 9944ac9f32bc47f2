#pragma once

#include "platform/tools/String.hpp"

// Xlib's display connection. <X11/Xlib.h> is included by XFontPath.cpp
// only: its Window, Font, Status, Bool and None clash with the toolkit's
// names, so everything else handles the display through this pointer.
struct _XDisplay;

// Appends each directory of directories (split at ':'; empty parts are
// skipped) that holds a fonts.dir to the X server's font path, setting the
// path on the server after each append and waiting until the server has
// processed it. A directory the server refuses is dropped again, so the
// ones after it still get on. When a directory is on the path already and
// nothing was set in this call, the same path is set again, which makes the
// server read the directories' fonts.dir files anew. Null display or empty
// text: nothing happens.
void AddToXFontPath(const String& directories, _XDisplay* display);

// The server's font path, element by element (empty for a null display).
StringList GetXFontPath(_XDisplay* display);
// Sets the server's font path and waits for the server's answer; false
// when the server refused it (the path then stays as it was).
bool SetXFontPath(_XDisplay* display, const StringList& path);
// The font path elements as directories: each element's text before its
// first ':' (the whole element when there is none).
StringList FontPathDirectories(const StringList& path);

// Opens the display of that name (empty: the one DISPLAY names); null when
// it cannot be opened. Close it with CloseXDisplay.
_XDisplay* OpenXDisplay(const String& name);
void CloseXDisplay(_XDisplay* display);

// The X display that one font run's font path steps use: the presenter's
// own display when it shows the windows on X; otherwise (offscreen, or no
// presenter) the display DISPLAY names, opened at the first Get and closed
// with this object. With neither, Get answers null and says so once on
// standard error; the font path steps then do nothing.
class FontPathDisplay {
public:
    FontPathDisplay() = default;
    ~FontPathDisplay();
    FontPathDisplay(const FontPathDisplay&) = delete;
    FontPathDisplay& operator=(const FontPathDisplay&) = delete;

    _XDisplay* Get();

private:
    _XDisplay* m_display = nullptr;  // owned when m_owned
    bool m_owned = false;
    bool m_tried = false;
};
