/*
 * Turns picture numbers into file paths, reads a picture's size and draws it in a control. A
 * Bitmap holds only the path, so GetSizePixel opens the file anew on each call.
 */
#include "platform/toolkit/FixedText.hpp"

#include "platform/toolkit/ResMgr.hpp"
#include "platform/toolkit/ResourceFile.hpp"

#include <cstdio>
#include <fstream>

Bitmap::Bitmap(const ResId& id) {
    if (id.pResMgr) m_path = id.pResMgr->GetPicturePath(id.nId);
    else std::fprintf(stderr, "kestrel: picture %u asked without a resource manager\n", static_cast<unsigned>(id.nId));
}

Size Bitmap::GetSizePixel() const {
    // PNG: an 8-byte signature, then the IHDR chunk whose data starts with
    // the width and height as 4-byte big-endian numbers (offsets 16, 20).
    std::ifstream in(m_path.str(), std::ios::binary);
    unsigned char h[24] = {};
    // A file that cannot be opened or is shorter than 24 bytes ends here with 0x0.
    if (!in.read(reinterpret_cast<char*>(h), sizeof h)) return Size{};
    static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    for (int i = 0; i < 8; ++i)
        if (h[i] != sig[i]) return Size{};
    // Each high byte is widened before its shift, as shifting it by 24 as an int could run into
    // the sign bit. The bytes 00 00 01 2C give 300.
    auto be32 = [&](int at) {
        return static_cast<long>((unsigned long)h[at] << 24 | (unsigned long)h[at + 1] << 16 |
                                 (unsigned long)h[at + 2] << 8 | h[at + 3]);
    };
    return Size{be32(16), be32(20)};
}

FixedBitmap::FixedBitmap(Window* parent, const ResId& id) : Control(WindowType::FixedBitmap, parent, id) {
    // bitmap=<picture number> (picture= is taken as well).
    if (const ResItem* item = GetResItem()) {
        // A bitmap entry wins over picture; -1 stands for neither and leaves the control without a
        // picture.
        long number = item->GetNumber("bitmap", item->GetNumber("picture", -1));
        if (number >= 0 && id.pResMgr) m_bitmap = Bitmap(ResId(static_cast<std::uint16_t>(number), id.pResMgr));
    }
}

void FixedBitmap::SetBitmap(const Bitmap& bitmap) {
    // Stored before the two calls below, so that whatever they trigger finds the new picture.
    m_bitmap = bitmap;
    StateChanged(StateChangedType::Data);
    Invalidate();
}

void FixedBitmap::Paint(const Rectangle&) {
    if (!m_bitmap.IsEmpty()) DrawBitmap(Point{0, 0}, m_bitmap.GetPath());
}
