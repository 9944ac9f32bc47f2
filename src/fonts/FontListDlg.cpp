/*
 * Shows the caller's font records in a list box and removes the selected ones on request. Each
 * entry carries its record's pointer as entry data, set in the constructor and read back in
 * ClickBtnHdl, so that removal never has to parse an entry's text. A record leaves both the list
 * box and the caller's list before it is deleted.
 */
#include "fonts/FontListDlg.hpp"

#include "common/AreYouSure.hpp"
#include "common/XpResId.hpp"
#include "fonts/XlfdName.hpp"

#include <algorithm>

namespace {

enum : std::uint32_t {
    DLG_FONT_LIST = 1026,
    CTL_OK = 1, CTL_FONTS = 2, CTL_REMOVE = 3, CTL_MESSAGE = 4
};
// The XLFD tokens an entry with name parts shows: family, weight, slant
// and set width.
constexpr std::size_t XLFD_FAMILY = 2;
constexpr std::size_t XLFD_SETWIDTH = 5;
// "Do you really want to remove the selected fonts?"
constexpr int STR_REMOVE_FONTS = 1060;

}  // namespace

FontListDlg::FontListDlg(Window* parent, Type1FontFileList& fonts, const String& title, const String& message,
                         bool removable, bool nameParts)
    : ModalDialog(parent, XpResId(DLG_FONT_LIST)),
      m_rFonts(fonts),
      m_bNameParts(nameParts),
      m_aMessageTxt(this, XpResId(CTL_MESSAGE)),
      m_aFontLB(this, XpResId(CTL_FONTS)),
      m_aOKBtn(this, XpResId(CTL_OK)),
      m_aRemoveBtn(this, XpResId(CTL_REMOVE)) {
    FreeResource();
    SetText(title);
    m_aMessageTxt.SetText(message);
    for (Type1FontFile* font : m_rFonts) {
        // The pointer goes to the position InsertEntry returns, so the pairing does not depend on
        // the order in which the box keeps its entries.
        const std::uint16_t pos = m_aFontLB.InsertEntry(getFontFileLine(font));
        m_aFontLB.SetEntryData(pos, font);
    }
    m_aOKBtn.SetClickHdl(LINK(this, FontListDlg, ClickBtnHdl));
    if (removable) m_aRemoveBtn.SetClickHdl(LINK(this, FontListDlg, ClickBtnHdl));
    else m_aRemoveBtn.Hide();
}

FontListDlg::~FontListDlg() = default;

String FontListDlg::getFontFileLine(const Type1FontFile* font) const {
    String line = font->fontFile.GetName();
    if (!m_bNameParts) return line;
    String name = font->fontName;
    if (name.IsEmpty()) name = GetXLFDFromFontFile(font->fontFile.GetFull());
    line += " (";
    // Token 0 is the empty text before the leading '-', so "-adobe-times-bold-i-normal" gives
    // "times-bold-i-normal" for tokens 2 to 5.
    for (std::size_t token = XLFD_FAMILY; token <= XLFD_SETWIDTH; ++token) {
        if (token != XLFD_FAMILY) line += "-";
        line += name.GetToken(token, '-');
    }
    line += ")";
    return line;
}

IMPL_LINK(FontListDlg, ClickBtnHdl, PushButton*, pButton) {
    if (pButton == &m_aOKBtn) {
        EndDialog(0);
    } else if (pButton == &m_aRemoveBtn) {
        if (m_aFontLB.GetSelectEntryCount() == 0 || !AreYouSure(this, STR_REMOVE_FONTS)) return 0;
        // Removing an entry shifts the positions after it, so the selection is asked for afresh in
        // every round.
        while (m_aFontLB.GetSelectEntryCount() > 0) {
            const std::uint16_t pos = m_aFontLB.GetSelectEntryPos();
            auto* font = static_cast<Type1FontFile*>(m_aFontLB.GetEntryData(pos));
            m_aFontLB.RemoveEntry(pos);
            // An entry without a record just leaves the box.
            if (!font) continue;
            m_rFonts.erase(std::remove(m_rFonts.begin(), m_rFonts.end(), font), m_rFonts.end());
            delete font;
        }
    }
    return 0;
}
