#pragma once

#include "platform/printer/PageOutput.hpp"
#include "platform/tools/Export.hpp"
#include "platform/tools/String.hpp"

#include <cstdint>

// The printer test page, drawn on any page (the printer, or a recording in
// tests), in hundredths of a millimetre.
namespace testpage {

inline constexpr const char* JobName = "Velmora Test";

// The page's text: name, driver file (always shown with ".PS") and queue
// with its command, one per line with a tab after the label.
KESTREL_EXPORT String Text(const String& printer, const String& driver, const String& port,
                           const String& command);

// The driver file check: readable when the file exists and the user owns it
// with the owner's read bit set, or it belongs to the user's group with the
// group's read bit set, or its others' read bit is set.
KESTREL_EXPORT bool IsReadable(const String& path);

// 0xRRGGBB as a colour, and back.
KESTREL_EXPORT Color ToColor(std::uint32_t rgb);
KESTREL_EXPORT std::uint32_t ToRgb(Color color);

// The colour walk of the spiral's segments: the current colour moves
// towards the target by at most 10 in each channel per segment; when it
// arrives, the target turns from blue to green to red to blue ...
class KESTREL_EXPORT SpiralColors {
public:
    static constexpr std::uint32_t Blue = 0x0000C8;
    static constexpr std::uint32_t Green = 0x00C800;
    static constexpr std::uint32_t Red = 0xC80000;
    static constexpr int MaxStep = 10;

    // Moves the current colour one segment on (choosing the next target
    // when it arrives) and answers the colour of that segment.
    std::uint32_t Next();
    std::uint32_t Current() const { return m_current; }
    std::uint32_t Target() const { return m_target; }

private:
    std::uint32_t m_current = 0x000000;
    std::uint32_t m_target = Blue;
};

// Draws the whole page: four frames, the text, the picture scaled into
// 3000 by 3000 at the top right, four gradient bars and the spiral.
KESTREL_EXPORT void Draw(PageOutput& page, const String& text, const String& picturePath);

// The spiral alone: up to 680 segments round the centre (w / 2 - 300,
// h - w / 2), each one grown by 1.005 and turned by 5 degrees from the one
// before, seen obliquely at 30 degrees, with widths n / 3.
KESTREL_EXPORT void DrawSpiral(PageOutput& page, Size size);

}  // namespace testpage
