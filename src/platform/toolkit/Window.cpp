/*
 * Implements the base window: its place in the tree, its state, and the path by which every change
 * is announced. Construction registers the window with Application, links it to its parent and,
 * given a resource id, fills in fields from the resource statement. Most setters store the new
 * value first, then call StateChanged so a derived class can react, and finally NotifyChange so
 * the presenter can mirror it. Keys travel the tree twice, first through PreNotify from the target
 * outwards, then through KeyInput. Dialogs and message boxes end these walks although they keep a
 * parent pointer, because they are not among that parent's children.
 */
#include "platform/toolkit/Window.hpp"

#include "platform/toolkit/Application.hpp"
#include "platform/toolkit/Dialog.hpp"
#include "platform/toolkit/Presenter.hpp"
#include "platform/toolkit/ResMgr.hpp"

#include <algorithm>
#include <cstdio>

bool IsInputWindowType(WindowType type) {
    switch (type) {
    case WindowType::Edit:
    case WindowType::ListBox:
    case WindowType::MultiListBox:
    case WindowType::ComboBox:
    case WindowType::NumericField:
    case WindowType::NumericBox:
    case WindowType::MetricField:
        return true;
    default:
        return false;
    }
}

// The names double as resource keywords: ImplLoadRes compares them with the kind of a resource
// statement, so changing a string here makes matching controls report a mismatch. The switch has
// no default, which lets compilers warn about a missing enumerator.
const char* WindowTypeName(WindowType type) {
    switch (type) {
    case WindowType::Window: return "Window";
    case WindowType::Control: return "Control";
    case WindowType::FixedText: return "FixedText";
    case WindowType::GroupBox: return "GroupBox";
    case WindowType::FixedBitmap: return "FixedBitmap";
    case WindowType::PushButton: return "PushButton";
    case WindowType::OKButton: return "OKButton";
    case WindowType::CancelButton: return "CancelButton";
    case WindowType::CheckBox: return "CheckBox";
    case WindowType::RadioButton: return "RadioButton";
    case WindowType::Edit: return "Edit";
    case WindowType::ListBox: return "ListBox";
    case WindowType::MultiListBox: return "MultiListBox";
    case WindowType::ComboBox: return "ComboBox";
    case WindowType::NumericField: return "NumericField";
    case WindowType::NumericBox: return "NumericBox";
    case WindowType::MetricField: return "MetricField";
    case WindowType::TabControl: return "TabControl";
    case WindowType::TabPage: return "TabPage";
    case WindowType::ProgressBar: return "ProgressBar";
    case WindowType::ModalDialog: return "ModalDialog";
    case WindowType::ModelessDialog: return "ModelessDialog";
    case WindowType::TabDialog: return "TabDialog";
    case WindowType::MessBox: return "MessBox";
    case WindowType::ErrorBox: return "ErrorBox";
    case WindowType::WarningBox: return "WarningBox";
    case WindowType::InfoBox: return "InfoBox";
    case WindowType::QueryBox: return "QueryBox";
    }
    return "Window";
}

namespace {

bool IsDialogType(WindowType t) {
    return t == WindowType::ModalDialog || t == WindowType::ModelessDialog || t == WindowType::TabDialog;
}
bool IsMessBoxType(WindowType t) {
    return t == WindowType::MessBox || t == WindowType::ErrorBox || t == WindowType::WarningBox ||
           t == WindowType::InfoBox || t == WindowType::QueryBox;
}
// Top-level windows keep their parent (for placement) but are not among
// its children.
bool IsTopLevelType(WindowType t) { return IsDialogType(t) || IsMessBoxType(t); }

// Multiplies before dividing, so precision is lost only once, by truncation towards zero: 7 * 6 /
// 4 gives 10. The product must fit in a long. A zero divisor yields 0.
long MulDiv(long value, long mul, long div) { return div == 0 ? 0 : value * mul / div; }

}  // namespace

Window::Window(Window* parent, WinBits style) { ImplInit(WindowType::Window, parent, style); }
Window::Window(Window* parent, const ResId& id) {
    // ImplInit has to come first, because ImplLoadRes chooses its lookup by m_type and adds to the
    // style and visibility set here.
    ImplInit(WindowType::Window, parent, 0);
    ImplLoadRes(id);
}
Window::Window(WindowType type, Window* parent, WinBits style) { ImplInit(type, parent, style); }
Window::Window(WindowType type, Window* parent, const ResId& id) {
    ImplInit(type, parent, 0);
    ImplLoadRes(id);
}

void Window::ImplInit(WindowType type, Window* parent, WinBits style) {
    m_type = type;
    m_parent = parent;
    m_style = style;
    // Dialogs, message boxes and tab pages start hidden and need Show; other windows start visible
    // unless the resource hides them.
    m_visible = !(IsTopLevelType(type) || type == WindowType::TabPage);
    OutputDevice::SetBackground(Application::GetStyleSettings().faceColor);  // nothing to tell yet
    Application::ImplRegister(this);
    if (parent && !IsTopLevelType(type)) {
        parent->m_children.push_back(this);
        // This runs inside the child's base constructor. A presenter that reacts at once sees no
        // derived part yet, and virtual calls on the child still reach the Window versions.
        parent->NotifyChange(WindowChange::ChildAdded);
    }
}

Window::~Window() {
    if (m_contextMgr) m_contextMgr->PopContext();
    // The presenter is told while the window is still linked to its parent and children, but the
    // derived parts are already gone.
    if (Presenter* p = Application::GetPresenter()) p->WindowDestroyed(*this);
    if (m_parent) {
        auto& siblings = m_parent->m_children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    // Children may outlive this window. Clearing their parent pointer keeps their own destructors
    // from reaching into a dead sibling list.
    for (Window* child : m_children) child->m_parent = nullptr;
    Application::ImplUnregister(this);
}

bool Window::IsDialog() const { return IsDialogType(m_type); }

void Window::ImplLoadRes(const ResId& id) {
    m_resId = id.nId;
    ResMgr* mgr = id.pResMgr;
    if (!mgr) {
        std::fprintf(stderr, "kestrel: %s built from resource %u without a resource manager\n",
                     GetTypeName(), static_cast<unsigned>(id.nId));
        return;
    }
    if (IsDialogType(m_type) || m_type == WindowType::TabPage) {
        const DialogResource* d = mgr->GetDialog(id.nId);
        // The context is pushed even when the dialog resource was not found, so the later
        // PopContext always has its counterpart. It stays open after construction so that controls
        // built next can look up their local ids.
        mgr->PushContext(d, id.nId);
        m_contextMgr = mgr;
        if (d) ImplApplyResItem(d->item, true);
        return;
    }
    const ResItem* item = mgr->GetControl(id.nId);
    // A missing control leaves the window with its defaults and a null m_resItem.
    if (!item) return;
    // A kind mismatch is only reported; the statement is applied all the same. Plain Window and
    // Control are exempt, since self-defined controls are built on them under other kinds.
    if (m_type != WindowType::Window && m_type != WindowType::Control && item->kind != GetTypeName())
        std::fprintf(stderr, "kestrel: resource control %u (%s:%d) is a %s, built as a %s\n",
                     static_cast<unsigned>(id.nId), item->file.GetBuffer(), item->line,
                     item->kind.GetBuffer(), GetTypeName());
    ImplApplyResItem(*item, false);
}

void Window::ImplApplyResItem(const ResItem& item, bool topLevel) {
    // Fields are written directly instead of through the setters, so loading triggers neither
    // StateChanged nor a presenter notice for each value.
    m_resItem = &item;
    m_text = item.GetText("text");
    // Number and flags are combined by OR: style=0x4 together with the border flag gives 0x5. A
    // flag can add a bit but never remove one.
    m_style |= static_cast<WinBits>(item.GetNumber("style", 0));
    static const std::pair<const char*, WinBits> flags[] = {
        {"border", WB_BORDER}, {"default", WB_DEFBUTTON}, {"group", WB_GROUP}, {"sort", WB_SORT},
        {"dropdown", WB_DROPDOWN}, {"readonly", WB_READONLY}, {"spin", WB_SPIN}};
    for (const auto& [name, bit] : flags)
        if (item.HasFlag(name)) m_style |= bit;
    if (item.HasFlag("hidden")) m_visible = false;
    if (item.HasFlag("disabled")) m_enabled = false;
    if (auto pos = item.GetPair("pos")) m_pos = LogicToPixel(Point{pos->first, pos->second});
    if (auto size = item.GetPair("size")) {
        Size s = LogicToPixel(Size{size->first, size->second});
        // For dialogs and pages the resource gives the output area, so the current borders are
        // added to get the outer size. For controls the size is already the outer one.
        if (topLevel) s = Size{s.Width + m_borderLeft + m_borderRight, s.Height + m_borderTop + m_borderBottom};
        m_size = s;
    }
}

void Window::FreeResource() {
    if (m_contextMgr) {
        m_contextMgr->PopContext();
        // Forgetting the manager makes a second call harmless and stops the destructor from
        // popping a context that belongs to someone else.
        m_contextMgr = nullptr;
    }
}

Window* Window::GetChild(std::size_t index) const {
    return index < m_children.size() ? m_children[index] : nullptr;
}

Window* Window::FindChild(std::uint16_t resId) const {
    // Children are searched in the order they were built, so the first of several with the same id
    // wins. Id 0 matches the first child built without a resource.
    for (Window* w : m_children)
        if (w->m_resId == resId) return w;
    return nullptr;
}

Dialog* Window::GetParentDialog() const {
    // The walk does not stop at message boxes, so one opened over a dialog answers with that
    // dialog. The cast relies on the dialog window types being used only by classes derived from
    // Dialog.
    for (const Window* w = this; w; w = w->m_parent)
        if (w->IsDialog()) return const_cast<Dialog*>(static_cast<const Dialog*>(w));
    return nullptr;
}

Window* Window::GetTopWindow() {
    Window* w = this;
    while (w->m_parent && !IsTopLevelType(w->m_type)) w = w->m_parent;
    return w;
}

void Window::SetStyle(WinBits style) {
    if (style == m_style) return;
    m_style = style;
    StateChanged(StateChangedType::Style);
    NotifyChange(WindowChange::Style);
}

void Window::SetText(const String& text) {
    if (text == m_text) return;
    m_text = text;
    StateChanged(StateChangedType::Text);
    NotifyChange(WindowChange::Text);
}

void Window::SetPosPixel(const Point& pos) { SetPosSizePixel(pos, m_size); }
void Window::SetSizePixel(const Size& size) { SetPosSizePixel(m_pos, size); }

void Window::SetPosSizePixel(const Point& pos, const Size& size) {
    // Resize runs only when the size differs, and after the presenter has heard of it; a pure move
    // skips it.
    bool resized = !(size == m_size);
    if (pos == m_pos && !resized) return;
    m_pos = pos;
    m_size = size;
    NotifyChange(WindowChange::PosSize);
    if (resized) Resize();
}

void Window::SetOutputSizePixel(const Size& size) {
    SetSizePixel(Size{size.Width + m_borderLeft + m_borderRight, size.Height + m_borderTop + m_borderBottom});
}

Size Window::GetOutputSizePixel() const {
    // Clamped at zero: an outer width of 5 with borders of 4 on both sides gives 0, not -3.
    return Size{std::max(0L, m_size.Width - m_borderLeft - m_borderRight),
                std::max(0L, m_size.Height - m_borderTop - m_borderBottom)};
}

void Window::SetBorderWidths(long left, long top, long right, long bottom) {
    // The outer size stays as it is, so wider borders shrink the output area. Set the borders
    // before calling SetOutputSizePixel.
    m_borderLeft = left;
    m_borderTop = top;
    m_borderRight = right;
    m_borderBottom = bottom;
}

void Window::GetBorderWidths(long& left, long& top, long& right, long& bottom) const {
    left = m_borderLeft;
    top = m_borderTop;
    right = m_borderRight;
    bottom = m_borderBottom;
}

// Dialog units: across, a quarter of the average character width (widened
// by the dialog scale in percent); down, an eighth of the line height.
Point Window::LogicToPixel(const Point& p, int mapUnit) {
    if (mapUnit != MAP_APPFONT) return p;
    const AppFontMetrics& m = Application::GetAppFontMetrics();
    long scale = 100 + Application::GetDialogScaleX();
    // With a character width of 6, a line height of 14 and no extra scale, 100 units across become
    // 100 * 600 / 400 = 150 pixels and 10 units down become 140 / 8 = 17. A scale of 10 percent
    // widens the 150 to 165.
    return Point{MulDiv(p.X, m.averageCharWidth * scale, 400), MulDiv(p.Y, m.lineHeight, 8)};
}
Size Window::LogicToPixel(const Size& s, int mapUnit) {
    Point p = LogicToPixel(Point{s.Width, s.Height}, mapUnit);
    return Size{p.X, p.Y};
}
Point Window::PixelToLogic(const Point& p, int mapUnit) {
    if (mapUnit != MAP_APPFONT) return p;
    const AppFontMetrics& m = Application::GetAppFontMetrics();
    long scale = 100 + Application::GetDialogScaleX();
    // Truncation makes the round trip lossy: 10 units down are 17 pixels, which come back as 136 /
    // 14 = 9.
    return Point{MulDiv(p.X, 400, m.averageCharWidth * scale), MulDiv(p.Y, 8, m.lineHeight)};
}
Size Window::PixelToLogic(const Size& s, int mapUnit) {
    Point p = PixelToLogic(Point{s.Width, s.Height}, mapUnit);
    return Size{p.X, p.Y};
}

void Window::Show(bool visible) {
    if (visible == m_visible) return;
    m_visible = visible;
    StateChanged(StateChangedType::Visible);
    NotifyChange(WindowChange::Visible);
}

bool Window::IsReallyVisible() const {
    for (const Window* w = this; w; w = w->m_parent) {
        if (!w->m_visible) return false;
        // A dialog does not depend on its parent's visibility, so the walk ends there.
        if (IsTopLevelType(w->m_type)) break;
    }
    return true;
}

void Window::Enable(bool enable) {
    if (enable == m_enabled) return;
    m_enabled = enable;
    StateChanged(StateChangedType::Enable);
    NotifyChange(WindowChange::Enabled);
}

void Window::ImplClearFocus() {
    if (m_focus) {
        // Cleared before LoseFocus, so the handler already sees HasFocus as false.
        m_focus = false;
        LoseFocus();
        NotifyChange(WindowChange::Focus);
    }
    for (Window* c : m_children) c->ImplClearFocus();
}

void Window::GrabFocus() {
    if (m_focus) return;
    // Clearing the whole tree first leaves one focused window per top-level window, and the old
    // one gets LoseFocus before the new one gets GetFocus. Focus marks in other dialogs are
    // untouched.
    GetTopWindow()->ImplClearFocus();
    m_focus = true;
    GetFocus();
    NotifyChange(WindowChange::Focus);
}

void Window::Invalidate() {
    m_paintPending = true;
    ++m_invalidateCount;
    NotifyChange(WindowChange::Invalidate);
}

void Window::Update() {
    if (!m_paintPending) return;
    // Cleared before painting, so an Invalidate made by a Paint handler stays pending for the next
    // Update. With neither presenter nor draw target the request is simply dropped.
    m_paintPending = false;
    if (Application::GetPresenter()) {
        NotifyChange(WindowChange::Update);
    } else if (GetDrawTarget()) {
        Rectangle all(Point{0, 0}, GetOutputSizePixel());
        Erase(all);
        Paint(all);
    }
}

void Window::Flush() { NotifyChange(WindowChange::Flush); }

void Window::SetControlForeground(Color c) {
    m_controlForeground = c;
    StateChanged(StateChangedType::ControlForeground);
    NotifyChange(WindowChange::Colors);
}
void Window::SetControlForeground() {
    m_controlForeground.reset();
    StateChanged(StateChangedType::ControlForeground);
    NotifyChange(WindowChange::Colors);
}
void Window::SetControlBackground(Color c) {
    m_controlBackground = c;
    StateChanged(StateChangedType::ControlBackground);
    NotifyChange(WindowChange::Colors);
}
void Window::SetControlBackground() {
    m_controlBackground.reset();
    StateChanged(StateChangedType::ControlBackground);
    NotifyChange(WindowChange::Colors);
}
void Window::SetBackground(Color c) {
    OutputDevice::SetBackground(c);
    NotifyChange(WindowChange::Colors);
}

const StyleSettings& Window::GetStyleSettings() { return Application::GetStyleSettings(); }

void Window::TypeKey(char character, std::uint16_t code, std::uint16_t modifiers) {
    KeyEvent key(character, code, modifiers);
    NotifyEvent event(NotifyType::KeyInput, this, &key);
    for (Window* w = this; w; w = w->m_parent) {
        // Ancestors see the key before the target handles it, even if the target is disabled. The
        // event points at the local key, so handlers must not keep it.
        if (w->PreNotify(event)) return;
        if (IsTopLevelType(w->m_type)) break;
    }
    if (m_enabled) KeyInput(key);
}

void Window::TypeText(const String& text) {
    for (std::size_t i = 0; i < text.Len(); ++i) {
        char c = text.GetChar(i);
        if (c == '\n') TypeKey(0, KEY_RETURN);
        else TypeKey(c, 0);
    }
}

long Window::PreNotify(NotifyEvent&) { return 0; }

void Window::KeyInput(const KeyEvent& event) {
    // Unhandled keys go to the parent, up to the top-level window.
    if (m_parent && !IsTopLevelType(m_type)) m_parent->KeyInput(event);
}

void Window::Paint(const Rectangle&) {}
void Window::Resize() {}
void Window::StateChanged(StateChangedType) {}
void Window::DataChanged(const DataChangedEvent&) {}
void Window::GetFocus() {}
void Window::LoseFocus() {}

void Window::NotifyChange(WindowChange change) const {
    if (Presenter* p = Application::GetPresenter()) p->WindowChanged(const_cast<Window&>(*this), change);
}

Control::Control(Window* parent, WinBits style) : Window(WindowType::Control, parent, style) {}
Control::Control(Window* parent, const ResId& id) : Window(WindowType::Control, parent, id) {}
