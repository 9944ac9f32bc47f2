#pragma once

#include "platform/toolkit/Window.hpp"

// A label.
class KESTREL_EXPORT FixedText : public Control {
public:
    FixedText(Window* parent, WinBits style = 0) : Control(WindowType::FixedText, parent, style) {}
    FixedText(Window* parent, const ResId& id) : Control(WindowType::FixedText, parent, id) {}
};

// A frame with a title around other controls.
class KESTREL_EXPORT GroupBox : public Control {
public:
    GroupBox(Window* parent, WinBits style = 0) : Control(WindowType::GroupBox, parent, style) {}
    GroupBox(Window* parent, const ResId& id) : Control(WindowType::GroupBox, parent, id) {}
};

// A picture from the resource set (a file path; decoding is the
// presenter's business).
class KESTREL_EXPORT Bitmap {
public:
    Bitmap() = default;
    explicit Bitmap(const String& path) : m_path(path) {}
    // The picture resource's file; empty (reported) when missing.
    explicit Bitmap(const ResId& id);
    bool IsEmpty() const { return m_path.IsEmpty(); }
    const String& GetPath() const { return m_path; }
    // Width and height read from the file's header (PNG); 0x0 if unknown.
    Size GetSizePixel() const;

private:
    String m_path;
};

// A control showing a picture. From a resource, bitmap=<picture number>.
class KESTREL_EXPORT FixedBitmap : public Control {
public:
    FixedBitmap(Window* parent, WinBits style = 0) : Control(WindowType::FixedBitmap, parent, style) {}
    FixedBitmap(Window* parent, const ResId& id);
    void SetBitmap(const Bitmap& bitmap);
    const Bitmap& GetBitmap() const { return m_bitmap; }
    void Paint(const Rectangle& rect) override;

private:
    Bitmap m_bitmap;
};
