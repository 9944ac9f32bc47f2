#pragma once

#include "platform/printer/PageOutput.hpp"
#include "platform/tools/Export.hpp"
#include "platform/tools/String.hpp"

#include <string>
#include <string_view>
#include <vector>

// The paper of a PostScript job, in points: the whole sheet and its
// imageable area (lower-left and upper-right corners, as a PPD gives them).
struct PostScriptPaper {
    String name;             // the PPD's paper name ("A4"); may be empty
    double width = 595;
    double height = 842;
    double left = 0, bottom = 0, right = 595, top = 842;
    bool landscape = false;  // the page is turned by 90 degrees on the sheet
};

// A text as a PostScript string literal "(...)": parentheses and
// backslashes are escaped and every byte outside printable ASCII is written
// as an octal escape, so no text can end the string, start a line or run as
// code. The text is UTF-8; the printer's fonts use ISO Latin 1, so
// characters beyond it become "?".
KESTREL_EXPORT std::string PostScriptString(std::string_view utf8);

// Writes one PostScript document (DSC 3.0) of its own: the comments
// (%%Title, %%Pages, %%BoundingBox, %%DocumentMedia), a prolog with the
// procedures the pages use, the setup with the printer's feature code
// between %%BeginFeature and %%EndFeature, then the pages drawn through
// PageOutput. Gradients use shfill from level 3 on and bands below it;
// pictures are RGB image data.
class KESTREL_EXPORT PostScriptWriter : public PageOutput {
public:
    PostScriptWriter(const PostScriptPaper& paper, int languageLevel);

    // The feature code of one PPD option ("*PageSize A4"), written into the
    // document's setup in the order added. Code comes from the printer's
    // driver file and is PostScript meant for the printer; key and option
    // are reduced to what a comment line can hold.
    void AddFeature(const String& key, const String& option, const String& code);

    void StartPage();
    void EndPage();
    int GetPageCount() const { return m_pages; }
    // The whole document, with title (the job's name) in %%Title.
    std::string Finish(const String& title) const;

    Size GetOutputSize() const override;
    void SetLineColor(std::optional<Color> color) override { m_line = color; }
    void SetFillColor(std::optional<Color> color) override { m_fill = color; }
    void DrawRect(const Rectangle& rect) override;
    void DrawText(const Rectangle& rect, const String& text) override;
    void DrawBitmap(const Rectangle& rect, const String& picturePath) override;
    void DrawGradient(const Rectangle& rect, const Gradient& gradient) override;
    void DrawLine(Point from, Point to, const LineInfo& info) override;

    // The size of the default font, in hundredths of a millimetre, and the
    // distance of the tab stops.
    static constexpr long FontSize = 423;   // 12 points
    static constexpr long TabWidth = 2000;  // 20 mm

private:
    void rectPath(const Rectangle& rect);
    void color(Color c);

    PostScriptPaper m_paper;
    int m_level;
    std::string m_features;
    std::string m_body;
    int m_pages = 0;
    bool m_inPage = false;
    std::optional<Color> m_line = COL_BLACK;
    std::optional<Color> m_fill;
};
