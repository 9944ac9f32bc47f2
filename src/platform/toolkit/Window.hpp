#pragma once

#include "platform/toolkit/OutputDevice.hpp"
#include "platform/toolkit/Presenter.hpp"
#include "platform/toolkit/ResId.hpp"
#include "platform/toolkit/Types.hpp"
#include "platform/tools/Export.hpp"
#include "platform/tools/String.hpp"

#include <cstdint>
#include <optional>
#include <vector>

struct ResItem;
class ResMgr;
class Dialog;

enum class WindowType {
    Window, Control, FixedText, GroupBox, FixedBitmap,
    PushButton, OKButton, CancelButton, CheckBox, RadioButton,
    Edit, ListBox, MultiListBox, ComboBox, NumericField, NumericBox, MetricField,
    TabControl, TabPage, ProgressBar,
    ModalDialog, ModelessDialog, TabDialog,
    MessBox, ErrorBox, WarningBox, InfoBox, QueryBox
};
KESTREL_EXPORT const char* WindowTypeName(WindowType type);
// Controls a person types into or chooses from (edits, lists, combo boxes,
// numeric fields): where a dialog's focus goes first, and what a label
// beside them names.
KESTREL_EXPORT bool IsInputWindowType(WindowType type);

// Kinds of StateChanged notifications.
enum class StateChangedType : std::uint16_t {
    InitShow = 1, Visible = 2, UpdateMode = 3, Enable = 4, Text = 5, Image = 6,
    Data = 7, State = 8, Style = 9, Zoom = 10, Border = 11, Transparent = 12,
    ControlFont = 13, ControlForeground = 14, ControlBackground = 15
};

constexpr std::uint16_t DATACHANGED_SETTINGS = 1;
constexpr std::uint32_t SETTINGS_STYLE = 8;
struct DataChangedEvent {
    std::uint16_t type = DATACHANGED_SETTINGS;
    std::uint32_t flags = 0;
};

// A key press: the character it types (0 for none) and its key code.
class KESTREL_EXPORT KeyEvent {
public:
    KeyEvent(char character, std::uint16_t code, std::uint16_t modifiers = 0)
        : m_char(character), m_code(code), m_modifiers(modifiers) {}
    char GetCharCode() const { return m_char; }
    std::uint16_t GetCode() const { return m_code; }
    std::uint16_t GetModifiers() const { return m_modifiers; }

private:
    char m_char;
    std::uint16_t m_code;
    std::uint16_t m_modifiers;
};

enum class NotifyType { KeyInput, GetFocus, LoseFocus };

// What PreNotify sees: the event's kind, the window it is meant for and, for
// key input, the key.
class KESTREL_EXPORT NotifyEvent {
public:
    NotifyEvent(NotifyType type, Window* window, const KeyEvent* key = nullptr)
        : m_type(type), m_window(window), m_key(key) {}
    NotifyType GetType() const { return m_type; }
    Window* GetWindow() const { return m_window; }
    const KeyEvent* GetKeyEvent() const { return m_key; }

private:
    NotifyType m_type;
    Window* m_window;
    const KeyEvent* m_key;
};

// Font metrics behind dialog units: one unit across is a quarter of the
// average character width, one unit down an eighth of the line height.
struct AppFontMetrics {
    long averageCharWidth = 6;
    long lineHeight = 14;
};

// Colours of the current look.
struct StyleSettings {
    Color faceColor = COL_LIGHTGRAY;
    Color windowColor = COL_WHITE;
    Color windowTextColor = COL_BLACK;
    Color highlightColor = COL_BLUE;
};

// The base of every window and control. A window owns its state (text,
// geometry, visibility, ...); setters tell the presenter (if any) so that it
// can mirror the change. Children register with their parent when they are
// constructed and leave it when destroyed; the parent does not own them
// (dialogs hold their controls as members).
//
// Geometry is in pixels relative to the parent's output area. The outer
// size includes the borders; the output size is what lies inside them.
class KESTREL_EXPORT Window : public OutputDevice {
public:
    Window(Window* parent, WinBits style = 0);
    Window(Window* parent, const ResId& id);
    ~Window() override;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Kind and identity
    WindowType GetType() const { return m_type; }
    const char* GetTypeName() const { return WindowTypeName(m_type); }
    // The resource number the window was built from (a dialog's number, a
    // control's local id), 0 for windows built without a resource.
    std::uint16_t GetResId() const { return m_resId; }
    bool IsDialog() const;

    // Tree
    Window* GetParent() const { return m_parent; }
    std::size_t GetChildCount() const { return m_children.size(); }
    Window* GetChild(std::size_t index) const;
    const std::vector<Window*>& GetChildren() const { return m_children; }
    // The direct child built from the resource id, or null.
    Window* FindChild(std::uint16_t resId) const;
    // This window or its nearest ancestor that is a dialog.
    Dialog* GetParentDialog() const;
    // The outermost ancestor (or this).
    Window* GetTopWindow();

    // Style
    WinBits GetStyle() const { return m_style; }
    void SetStyle(WinBits style);

    // Text (the title of a dialog, the label of a control). '~' marks the
    // mnemonic letter and stays in the text.
    virtual void SetText(const String& text);
    virtual String GetText() const { return m_text; }

    // Geometry in pixels
    void SetPosPixel(const Point& pos);
    Point GetPosPixel() const { return m_pos; }
    void SetSizePixel(const Size& size);
    Size GetSizePixel() const { return m_size; }
    void SetPosSizePixel(const Point& pos, const Size& size);
    // Output size: the outer size less the borders.
    void SetOutputSizePixel(const Size& size);
    Size GetOutputSizePixel() const;
    void SetBorderWidths(long left, long top, long right, long bottom);
    void GetBorderWidths(long& left, long& top, long& right, long& bottom) const;

    // Map modes: MAP_APPFONT (dialog units) <-> pixels. Other modes pass
    // the value through.
    static Point LogicToPixel(const Point& p, int mapUnit = MAP_APPFONT);
    static Size LogicToPixel(const Size& s, int mapUnit = MAP_APPFONT);
    static Point PixelToLogic(const Point& p, int mapUnit = MAP_APPFONT);
    static Size PixelToLogic(const Size& s, int mapUnit = MAP_APPFONT);

    // Visibility and state
    virtual void Show(bool visible = true);
    void Hide() { Show(false); }
    bool IsVisible() const { return m_visible; }
    // Visible and every ancestor visible.
    bool IsReallyVisible() const;
    void Enable(bool enable = true);
    void Disable() { Enable(false); }
    bool IsEnabled() const { return m_enabled; }
    void GrabFocus();
    bool HasFocus() const { return m_focus; }

    // Painting. Invalidate marks the window for repainting; Update paints a
    // pending invalidation now (through the presenter, or headless onto the
    // attached draw target); Flush pushes drawn output to the screen.
    void Invalidate();
    void Update();
    void Flush();
    bool IsPaintPending() const { return m_paintPending; }
    int GetInvalidateCount() const { return m_invalidateCount; }

    // Control colours (unset means "the look's default").
    void SetControlForeground(Color c);
    void SetControlForeground();
    bool IsControlForeground() const { return m_controlForeground.has_value(); }
    Color GetControlForeground() const { return m_controlForeground.value_or(COL_BLACK); }
    void SetControlBackground(Color c);
    void SetControlBackground();
    bool IsControlBackground() const { return m_controlBackground.has_value(); }
    Color GetControlBackground() const { return m_controlBackground.value_or(COL_LIGHTGRAY); }
    void SetBackground(Color c) override;
    static const StyleSettings& GetStyleSettings();

    void SetData(void* data) { m_data = data; }
    void* GetData() const { return m_data; }

    // User actions: a key typed into this window. The event goes to
    // PreNotify of this window and then of each ancestor; when none takes
    // it (answers nonzero), KeyInput of this window runs.
    void TypeKey(char character, std::uint16_t code, std::uint16_t modifiers = 0);
    // Types each character of text (Return for '\n').
    void TypeText(const String& text);

    // Handlers that derived classes override
    virtual long PreNotify(NotifyEvent& event);
    virtual void KeyInput(const KeyEvent& event);
    virtual void Paint(const Rectangle& rect);
    virtual void Resize();
    virtual void StateChanged(StateChangedType type);
    virtual void DataChanged(const DataChangedEvent& event);
    virtual void GetFocus();
    virtual void LoseFocus();

    // Closes the resource context a dialog or page opened when it was built
    // from a resource; controls built after it no longer find their ids.
    void FreeResource();

protected:
    // For derived classes: the kind of window being built.
    Window(WindowType type, Window* parent, WinBits style);
    Window(WindowType type, Window* parent, const ResId& id);

    // The resource statement this window was built from (null when built
    // without one or when it was missing). Lives as long as the process.
    const ResItem* GetResItem() const { return m_resItem; }
    // Tells the presenter about a change of this window.
    void NotifyChange(WindowChange change) const;

private:
    friend class Dialog;
    void ImplInit(WindowType type, Window* parent, WinBits style);
    void ImplLoadRes(const ResId& id);
    void ImplApplyResItem(const ResItem& item, bool topLevel);
    void ImplClearFocus();

    WindowType m_type = WindowType::Window;
    Window* m_parent = nullptr;
    std::vector<Window*> m_children;
    std::uint16_t m_resId = 0;
    const ResItem* m_resItem = nullptr;
    ResMgr* m_contextMgr = nullptr;  // set while this window's context is open
    WinBits m_style = 0;
    String m_text;
    Point m_pos;
    Size m_size;
    long m_borderLeft = 0, m_borderTop = 0, m_borderRight = 0, m_borderBottom = 0;
    bool m_visible = false;
    bool m_enabled = true;
    bool m_focus = false;
    bool m_paintPending = false;
    int m_invalidateCount = 0;
    std::optional<Color> m_controlForeground;
    std::optional<Color> m_controlBackground;
    void* m_data = nullptr;
};

// Base of the controls, including controls the system defines itself.
class KESTREL_EXPORT Control : public Window {
public:
    Control(Window* parent, WinBits style = 0);
    Control(Window* parent, const ResId& id);

protected:
    Control(WindowType type, Window* parent, WinBits style) : Window(type, parent, style) {}
    Control(WindowType type, Window* parent, const ResId& id) : Window(type, parent, id) {}
};

// The child with that resource id, when it is a T; null otherwise.
template <class T>
T* FindControl(const Window& parent, std::uint16_t resId) {
    return dynamic_cast<T*>(parent.FindChild(resId));
}
