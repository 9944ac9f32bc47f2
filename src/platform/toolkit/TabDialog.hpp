#pragma once

#include "platform/toolkit/Dialog.hpp"
#include "platform/toolkit/Link.hpp"

#include <vector>

class TabPage;

// The row of tabs of a tab dialog. Pages are identified by number (the
// page's resource number by custom). A page is added by id and text; the
// TabPage window that shows it is attached later (SetTabPage), typically
// when the page is first activated.
//
// From a resource, pages="<id> <id> ..." inserts the pages in that order,
// each titled with the text of its own page resource.
class KESTREL_EXPORT TabControl : public Control {
public:
    TabControl(Window* parent, WinBits style = 0) : Control(WindowType::TabControl, parent, style) {}
    TabControl(Window* parent, const ResId& id);

    void InsertPage(std::uint16_t pageId, const String& text, std::uint16_t pos = TAB_PAGE_NOTFOUND);
    void RemovePage(std::uint16_t pageId);
    void Clear();
    std::uint16_t GetPageCount() const { return static_cast<std::uint16_t>(m_pages.size()); }
    std::uint16_t GetPageId(std::uint16_t pos) const;
    std::uint16_t GetPagePos(std::uint16_t pageId) const;
    void SetPageText(std::uint16_t pageId, const String& text);
    String GetPageText(std::uint16_t pageId) const;
    void SetTabPage(std::uint16_t pageId, TabPage* page);
    TabPage* GetTabPage(std::uint16_t pageId) const;

    // The current page: the first inserted one unless set. Setting it from
    // the program runs no handler. 0 when there are no pages.
    void SetCurPageId(std::uint16_t pageId);
    std::uint16_t GetCurPageId() const;

    void SetActivatePageHdl(const Link& link) { m_activate = link; }
    const Link& GetActivatePageHdl() const { return m_activate; }
    // Answering 0 keeps the current page.
    void SetDeactivatePageHdl(const Link& link) { m_deactivate = link; }
    const Link& GetDeactivatePageHdl() const { return m_deactivate; }

    // User action: a click on a tab. The deactivate handler may refuse;
    // then the page becomes current, its TabPage (if any) is shown, and
    // the activate handler runs.
    void UserSelectPage(std::uint16_t pageId);
    virtual void ActivatePage();
    virtual long DeactivatePage();

private:
    struct Page {
        std::uint16_t id = 0;
        String text;
        TabPage* page = nullptr;
    };
    void ImplShowCurrent();
    std::vector<Page> m_pages;
    std::uint16_t m_current = 0;
    Link m_activate;
    Link m_deactivate;
};

// One page of a tab dialog, built from a page resource (its controls are
// built in its context, like a dialog's, until FreeResource).
class KESTREL_EXPORT TabPage : public Window {
public:
    TabPage(Window* parent, WinBits style = 0) : Window(WindowType::TabPage, parent, style) {}
    TabPage(Window* parent, const ResId& id);
    virtual void ActivatePage() {}
    virtual void DeactivatePage() {}
};

// A dialog of pages with a modal run.
class KESTREL_EXPORT TabDialog : public ModalDialog {
public:
    TabDialog(Window* parent, WinBits style = WB_MOVEABLE | WB_CLOSEABLE)
        : ModalDialog(WindowType::TabDialog, parent, style) {}
    TabDialog(Window* parent, const ResId& id) : ModalDialog(WindowType::TabDialog, parent, id) {}
};
