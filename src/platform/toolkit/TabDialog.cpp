/*
 * Keeps a tab control's ordered pages, tracks the current one and shows or hides the windows
 * attached to them. Pages come from a resource list or from InsertPage; their windows are attached
 * separately and are neither created nor deleted here. The current page is held by id, not
 * position, so inserting other pages does not disturb it. Changes made by the program update and
 * notify, whereas UserSelectPage also runs the deactivate and activate steps.
 */
#include "platform/toolkit/TabDialog.hpp"

#include "platform/toolkit/ResMgr.hpp"
#include "platform/toolkit/ResourceFile.hpp"

TabControl::TabControl(Window* parent, const ResId& id) : Control(WindowType::TabControl, parent, id) {
    const ResItem* item = GetResItem();
    if (!item || !item->Find("pages") || !id.pResMgr) return;
    // pages="4004;4003;4002": page ids (';', ',' or blanks between them),
    // each titled with the text of its page resource.
    String list = item->GetText("pages");
    list.SearchAndReplaceAll(",", ";");
    list.SearchAndReplaceAll(" ", ";");
    std::size_t n = list.GetTokenCount(';');
    for (std::size_t i = 0; i < n; ++i) {
        String token = list.GetToken(i, ';');
        // A list such as "4004, 4003" turns into 4004;;4003, and the empty part between the
        // separators is no page.
        if (token.IsEmpty()) continue;
        auto pageId = static_cast<std::uint16_t>(token.ToInt32());
        const DialogResource* page = id.pResMgr->GetDialog(pageId);
        // A page whose resource is missing still gets its tab, with an empty title.
        InsertPage(pageId, page ? page->item.GetText("text") : String());
    }
}

void TabControl::InsertPage(std::uint16_t pageId, const String& text, std::uint16_t pos) {
    if (GetPagePos(pageId) != TAB_PAGE_NOTFOUND) return;
    // A position past the end appends: with three pages, 7 becomes 3.
    std::size_t at = pos >= m_pages.size() ? m_pages.size() : pos;
    m_pages.insert(m_pages.begin() + static_cast<long>(at), Page{pageId, text, nullptr});
    if (m_current == 0) m_current = pageId;
    NotifyChange(WindowChange::Pages);
}

void TabControl::RemovePage(std::uint16_t pageId) {
    std::uint16_t pos = GetPagePos(pageId);
    if (pos == TAB_PAGE_NOTFOUND) return;
    m_pages.erase(m_pages.begin() + pos);
    if (m_current == pageId) {
        // After the erase, pos is the following page. Removing the current 20 from 10, 20, 30
        // selects 30; removing the current 30 selects 20, the new last page.
        m_current = m_pages.empty() ? 0 : m_pages[pos < m_pages.size() ? pos : m_pages.size() - 1].id;
        ImplShowCurrent();
    }
    NotifyChange(WindowChange::Pages);
}

void TabControl::Clear() {
    m_pages.clear();
    m_current = 0;
    NotifyChange(WindowChange::Pages);
}

std::uint16_t TabControl::GetPageId(std::uint16_t pos) const { return pos < m_pages.size() ? m_pages[pos].id : 0; }

std::uint16_t TabControl::GetPagePos(std::uint16_t pageId) const {
    for (std::size_t i = 0; i < m_pages.size(); ++i)
        if (m_pages[i].id == pageId) return static_cast<std::uint16_t>(i);
    return TAB_PAGE_NOTFOUND;
}

void TabControl::SetPageText(std::uint16_t pageId, const String& text) {
    std::uint16_t pos = GetPagePos(pageId);
    if (pos == TAB_PAGE_NOTFOUND) return;
    m_pages[pos].text = text;
    NotifyChange(WindowChange::Pages);
}

String TabControl::GetPageText(std::uint16_t pageId) const {
    std::uint16_t pos = GetPagePos(pageId);
    return pos == TAB_PAGE_NOTFOUND ? String() : m_pages[pos].text;
}

void TabControl::SetTabPage(std::uint16_t pageId, TabPage* page) {
    std::uint16_t pos = GetPagePos(pageId);
    if (pos == TAB_PAGE_NOTFOUND) return;
    m_pages[pos].page = page;
    if (page) page->Show(pageId == m_current);
    NotifyChange(WindowChange::Pages);
}

TabPage* TabControl::GetTabPage(std::uint16_t pageId) const {
    std::uint16_t pos = GetPagePos(pageId);
    return pos == TAB_PAGE_NOTFOUND ? nullptr : m_pages[pos].page;
}

void TabControl::SetCurPageId(std::uint16_t pageId) {
    if (GetPagePos(pageId) == TAB_PAGE_NOTFOUND || pageId == m_current) return;
    m_current = pageId;
    ImplShowCurrent();
    NotifyChange(WindowChange::Selection);
}

std::uint16_t TabControl::GetCurPageId() const { return m_current; }

void TabControl::ImplShowCurrent() {
    for (Page& p : m_pages)
        if (p.page) p.page->Show(p.id == m_current);
}

void TabControl::UserSelectPage(std::uint16_t pageId) {
    if (!IsEnabled() || GetPagePos(pageId) == TAB_PAGE_NOTFOUND || pageId == m_current) return;
    // Asked before anything changes, so an answer of 0 leaves the current page and its window as
    // they were.
    if (!DeactivatePage()) return;
    // Must run while m_current still names the page being left.
    if (TabPage* old = GetTabPage(m_current)) old->DeactivatePage();
    m_current = pageId;
    ImplShowCurrent();
    NotifyChange(WindowChange::Selection);
    ActivatePage();
    // Looked up only now because the activate handler may just have attached the page's window
    // with SetTabPage.
    if (TabPage* now = GetTabPage(m_current)) now->ActivatePage();
}

void TabControl::ActivatePage() { m_activate.Call(this); }
// Without a handler the answer is 1, so the switch goes ahead.
long TabControl::DeactivatePage() { return m_deactivate.IsSet() ? m_deactivate.Call(this) : 1; }

TabPage::TabPage(Window* parent, const ResId& id) : Window(WindowType::TabPage, parent, id) {}
