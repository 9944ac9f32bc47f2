/*
 * Draws a printer test page: nested frames, a text, a picture, gradient bars and lastly a coloured
 * spiral, all placed from the page's output size. Draw() calls neither Text() nor IsReadable(), so
 * its caller supplies the finished text and the picture path. The spiral joins two vectors that
 * turn() advances at each step; project() slants them for drawing only, and SpiralColors carries
 * the colour from line to line.
 */
#include "admin/TestPage.hpp"

#include <cmath>
#include <sys/stat.h>
#include <unistd.h>

namespace testpage {

namespace {

constexpr double Degree = M_PI / 180.0;
constexpr int SpiralSteps = 680;
constexpr double SpiralGrowth = 1.005;
constexpr double SpiralTurn = 5 * Degree;
constexpr double Projection = 30 * Degree;

struct Bar {
    long y;
    std::uint32_t from, to;
};
// The bars are drawn 500 high and start 800 apart, which leaves a gap of 300 between them.
constexpr Bar Bars[] = {
    {5500, 0x000000, 0xFFFFFF},
    {6300, 0x400000, 0x0000FF},
    {7100, 0x000040, 0x00FF00},
    {7900, 0x004000, 0xFF0000},
};

int channel(std::uint32_t rgb, int shift) { return static_cast<int>((rgb >> shift) & 0xFF); }

// One channel moved towards its target by at most MaxStep.
int approach(int current, int target) {
    // Taking the smaller of gap and MaxStep lands exactly on the target without overshooting,
    // which the equality test in Next() depends on.
    if (current < target) return current + std::min(target - current, SpiralColors::MaxStep);
    if (current > target) return current - std::min(current - target, SpiralColors::MaxStep);
    return current;
}

// The oblique projection of a whole-number vector.
Point project(long x, long y) {
    // The y axis is drawn slanted and shortened: (100, 0) becomes (86, 0) and (0, 101) becomes
    // (43, 50).
    const double c = std::cos(Projection), s = std::sin(Projection);
    return Point{static_cast<long>(x * c + y * c * s), static_cast<long>(y * s)};
}

// The vector turned by 5 degrees and grown by 1.005, truncated.
void turn(long& x, long& y) {
    const double c = std::cos(SpiralTurn), s = std::sin(SpiralTurn);
    // Both results are computed before x is overwritten, because ny needs the old x. The vector
    // (100, 0) becomes (100, 8).
    const long nx = static_cast<long>((x * c - y * s) * SpiralGrowth);
    const long ny = static_cast<long>((y * c + x * s) * SpiralGrowth);
    x = nx;
    y = ny;
}

}  // namespace

String Text(const String& printer, const String& driver, const String& port, const String& command) {
    // The driver is passed without an extension, as ".PS" is added here.
    return "Name\t: " + printer + "\n" + "PPD\t: " + driver + ".PS\n" + "Queue\t: " + port + "=" + command + "\n";
}

bool IsReadable(const String& path) {
    struct stat st{};
    if (::stat(path.GetBuffer(), &st) != 0) return false;
    // The real user and group ids are compared, and one matching read permission is enough. A path
    // that stat cannot reach has already answered false.
    return (st.st_uid == ::getuid() && (st.st_mode & S_IRUSR)) || (st.st_gid == ::getgid() && (st.st_mode & S_IRGRP)) ||
           (st.st_mode & S_IROTH);
}

Color ToColor(std::uint32_t rgb) {
    return Color(static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                 static_cast<std::uint8_t>(rgb));
}

std::uint32_t ToRgb(Color color) {
    return (std::uint32_t(color.GetRed()) << 16) | (std::uint32_t(color.GetGreen()) << 8) | color.GetBlue();
}

std::uint32_t SpiralColors::Next() {
    std::uint32_t next = 0;
    // The three channels move independently, so one may arrive while another is still changing; a
    // new target is chosen only when all three have arrived.
    for (int shift : {16, 8, 0})
        next |= static_cast<std::uint32_t>(approach(channel(m_current, shift), channel(m_target, shift))) << shift;
    m_current = next;
    if (m_current == m_target) {
        // A target containing red is followed by Blue, one with green but no red by Red, and one
        // with neither by Green.
        if (channel(m_target, 16) != 0) m_target = Blue;
        else if (channel(m_target, 8) != 0) m_target = Red;
        else m_target = Green;
    }
    return m_current;
}

void DrawSpiral(PageOutput& page, Size size) {
    const long w = size.Width, h = size.Height;
    const Point centre{w / 2 - 300, h - w / 2};
    long rx = w / 48, ry = 0;  // inner vector
    long sx = w / 40, sy = 0;  // outer vector
    // A narrow page gets no spiral: at width 600 the centre's X is 0 while the outer vector
    // already starts at 15.
    if (sx >= centre.X) return;
    SpiralColors colors;
    for (int n = 1; n <= SpiralSteps; ++n) {
        page.SetLineColor(ToColor(colors.Next()));
        const Point inner = project(rx, ry), outer = project(sx, sy);
        // The whole-number division gives 0 for the first two lines and 226 at step 680.
        page.DrawLine(Point{centre.X + inner.X, centre.Y + inner.Y}, Point{centre.X + outer.X, centre.Y + outer.Y},
                      LineInfo{n / 3});
        turn(rx, ry);
        turn(sx, sy);
        if (sx >= centre.X) return;
    }
}

void Draw(PageOutput& page, const String& text, const String& picturePath) {
    const Size size = page.GetOutputSize();
    const long w = size.Width, h = size.Height;
    page.DrawRect(Rectangle(Point{0, 0}, Size{w, h}));
    // Each frame is inset by d on every side, hence twice d off the width and height.
    for (long d : {100L, 200L, 300L}) page.DrawRect(Rectangle(Point{d, d}, Size{w - 2 * d, h - 2 * d}));
    page.DrawText(Rectangle(Point{1000, 2000}, Size{w - 2000, h - 4000}), text);
    page.DrawBitmap(Rectangle(Point{w - 4000, 1000}, Size{3000, 3000}), picturePath);
    for (const Bar& bar : Bars)
        page.DrawGradient(Rectangle(Point{1000, bar.y}, Size{w - 2000, 500}),
                          Gradient{ToColor(bar.from), ToColor(bar.to), 900});
    DrawSpiral(page, size);
}

}  // namespace testpage
