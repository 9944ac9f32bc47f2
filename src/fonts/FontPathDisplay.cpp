/*
 * Supplies one X connection on demand: Get borrows the presenter's if there is one, else opens the
 * display that DISPLAY names, and the destructor closes the connection only if it was opened here.
 */
#include "fonts/XFontPath.hpp"

#include "platform/toolkit/Application.hpp"
#include "platform/toolkit/Presenter.hpp"

#include <cstdio>
#include <cstdlib>

FontPathDisplay::~FontPathDisplay() {
    if (m_owned) CloseXDisplay(m_display);
}

_XDisplay* FontPathDisplay::Get() {
    if (m_tried) return m_display;
    // Set before the attempt, so that a failure is remembered too: later calls return null without
    // trying or printing again.
    m_tried = true;
    if (Presenter* presenter = Application::GetPresenter()) m_display = presenter->GetXDisplay();
    if (m_display) return m_display;
    const char* name = std::getenv("DISPLAY");
    if (name && *name) {
        m_display = OpenXDisplay(name);
        m_owned = m_display != nullptr;
    }
    if (!m_display) {
        const char* unchanged = "the X server's font path is left as it is";
        if (name && *name)
            std::fprintf(stderr, "kestrel: the X display %s cannot be opened; %s\n", name, unchanged);
        else
            std::fprintf(stderr, "kestrel: no X display (DISPLAY is not set); %s\n", unchanged);
    }
    return m_display;
}
