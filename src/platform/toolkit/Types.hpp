#pragma once

#include <cstdint>

// Small value types and constants shared by the whole toolkit model.

using WinBits = std::uint64_t;

// General window style bits (also settable from a resource with style=0x...).
constexpr WinBits WB_BORDER      = 0x00000001;
constexpr WinBits WB_GROUP       = 0x00000002;  // starts a new radio / tab group
constexpr WinBits WB_TABSTOP     = 0x00000004;
constexpr WinBits WB_NOTABSTOP   = 0x00000008;
constexpr WinBits WB_DEFBUTTON   = 0x00000010;  // the dialog's default button
constexpr WinBits WB_SORT        = 0x00000020;  // list keeps its entries sorted
constexpr WinBits WB_DROPDOWN    = 0x00000040;
constexpr WinBits WB_READONLY    = 0x00000080;
constexpr WinBits WB_SPIN        = 0x00000100;
constexpr WinBits WB_MOVEABLE    = 0x00000400;
constexpr WinBits WB_CLOSEABLE   = 0x00000800;
constexpr WinBits WB_SIZEABLE    = 0x00001000;
constexpr WinBits WB_3DLOOK      = 0x00002000;
constexpr WinBits WB_CENTER      = 0x00004000;
constexpr WinBits WB_LEFT        = 0x00008000;
constexpr WinBits WB_RIGHT       = 0x00010000;
constexpr WinBits WB_WORDBREAK   = 0x00020000;
constexpr WinBits WB_SIMPLEMODE  = 0x00040000;
constexpr WinBits WB_AUTOHSCROLL = 0x00080000;

// Message box buttons and default button.
constexpr WinBits WB_OK            = 0x00100000;
constexpr WinBits WB_OK_CANCEL     = 0x00200000;
constexpr WinBits WB_YES_NO        = 0x00400000;
constexpr WinBits WB_YES_NO_CANCEL = 0x00800000;
constexpr WinBits WB_RETRY_CANCEL  = 0x01000000;
constexpr WinBits WB_DEF_OK        = 0x02000000;
constexpr WinBits WB_DEF_CANCEL    = 0x04000000;
constexpr WinBits WB_DEF_RETRY     = 0x08000000;
constexpr WinBits WB_DEF_YES       = 0x10000000;
constexpr WinBits WB_DEF_NO        = 0x20000000;
constexpr WinBits WB_MESSBOX_BUTTONS =
    WB_OK | WB_OK_CANCEL | WB_YES_NO | WB_YES_NO_CANCEL | WB_RETRY_CANCEL;
constexpr WinBits WB_MESSBOX_DEFAULTS =
    WB_DEF_OK | WB_DEF_CANCEL | WB_DEF_RETRY | WB_DEF_YES | WB_DEF_NO;

// Results of modal runs and message boxes.
constexpr short RET_CANCEL = 0;
constexpr short RET_OK     = 1;
constexpr short RET_YES    = 2;
constexpr short RET_NO     = 3;
constexpr short RET_RETRY  = 4;
constexpr short RET_IGNORE = 5;

// Key codes (the code part of a key event; modifiers are separate).
constexpr std::uint16_t KEY_RETURN    = 1280;
constexpr std::uint16_t KEY_ESCAPE    = 1281;
constexpr std::uint16_t KEY_TAB       = 1282;
constexpr std::uint16_t KEY_BACKSPACE = 1283;
constexpr std::uint16_t KEY_SPACE     = 1284;
constexpr std::uint16_t KEY_INSERT    = 1285;
constexpr std::uint16_t KEY_DELETE    = 1286;
constexpr std::uint16_t KEY_DOWN      = 1024;
constexpr std::uint16_t KEY_UP        = 1025;
constexpr std::uint16_t KEY_LEFT      = 1026;
constexpr std::uint16_t KEY_RIGHT     = 1027;
constexpr std::uint16_t KEY_HOME      = 1028;
constexpr std::uint16_t KEY_END       = 1029;

// List positions.
constexpr std::uint16_t LISTBOX_APPEND         = 0xFFFF;
constexpr std::uint16_t LISTBOX_ENTRY_NOTFOUND = 0xFFFF;
constexpr std::uint16_t COMBOBOX_APPEND         = 0xFFFF;
constexpr std::uint16_t COMBOBOX_ENTRY_NOTFOUND = 0xFFFF;
constexpr std::uint16_t TAB_PAGE_NOTFOUND       = 0xFFFF;

// Map unit of dialog (application-font) units.
constexpr int MAP_PIXEL = 0;
constexpr int MAP_100TH_MM = 2;  // hundredths of a millimetre
constexpr int MAP_APPFONT = 12;

struct Point {
    long X = 0;
    long Y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    long Width = 0;
    long Height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Rectangle {
    long Left = 0;
    long Top = 0;
    long Right = -1;   // inclusive; Right < Left is empty
    long Bottom = -1;
    Rectangle() = default;
    Rectangle(long l, long t, long r, long b) : Left(l), Top(t), Right(r), Bottom(b) {}
    Rectangle(Point p, Size s) : Left(p.X), Top(p.Y), Right(p.X + s.Width - 1), Bottom(p.Y + s.Height - 1) {}
    long GetWidth() const { return Right - Left + 1; }
    long GetHeight() const { return Bottom - Top + 1; }
    bool IsEmpty() const { return Right < Left || Bottom < Top; }
    friend bool operator==(const Rectangle&, const Rectangle&) = default;
};

// An RGB colour.
class Color {
public:
    constexpr Color() = default;
    constexpr Color(std::uint8_t r, std::uint8_t g, std::uint8_t b) : m_r(r), m_g(g), m_b(b) {}
    constexpr std::uint8_t GetRed() const { return m_r; }
    constexpr std::uint8_t GetGreen() const { return m_g; }
    constexpr std::uint8_t GetBlue() const { return m_b; }
    // Integer luminance (77 r + 151 g + 28 b) / 256.
    constexpr std::uint8_t GetLuminance() const {
        return static_cast<std::uint8_t>((77u * m_r + 151u * m_g + 28u * m_b) / 256u);
    }
    // Darker / lighter by n in every channel, clamped to 0..255.
    void DecreaseLuminance(std::uint8_t n);
    void IncreaseLuminance(std::uint8_t n);
    friend constexpr bool operator==(const Color&, const Color&) = default;

private:
    std::uint8_t m_r = 0, m_g = 0, m_b = 0;
};

constexpr Color COL_BLACK{0, 0, 0};
constexpr Color COL_WHITE{255, 255, 255};
constexpr Color COL_LIGHTGRAY{192, 192, 192};
constexpr Color COL_BLUE{0, 0, 128};
