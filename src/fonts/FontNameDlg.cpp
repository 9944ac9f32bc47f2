/*
 * Edits the X font names (XLFD) of a list of fonts and keeps three things in step: the records in
 * m_rFonts, their "base name, pattern" lines in m_rPSStdFonts and the list box entries that carry
 * the record pointers. The constructor takes missing names from those lines and rewrites them in
 * one form. Selecting fonts then fills the name fields with the values they share, and Apply
 * writes the fields back through ChangeFontEntry, where "*" means unchanged. Removing drops a font
 * from all three places. Converting metrics runs under m_bConverting, which blocks clicks and
 * closing.
 */
#include "fonts/FontNameDlg.hpp"

#include "afm/MetricConverter.hpp"
#include "common/ProgressDialog.hpp"
#include "common/AreYouSure.hpp"
#include "common/XpResId.hpp"
#include "fonts/MetricOptionsDialog.hpp"
#include "fonts/UnxScriptFile.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

namespace {

enum : std::uint32_t {
    DLG_FONT_NAME = 1030,
    CTL_FONTS_TEXT = 1, CTL_FOUNDRY = 2, CTL_FAMILY = 3, CTL_WEIGHT = 4, CTL_SLANT = 5, CTL_SPACING = 6,
    CTL_REGISTRY = 7, CTL_ENCODING = 8, CTL_FOUNDRY_TEXT = 9, CTL_FAMILY_TEXT = 10, CTL_WEIGHT_TEXT = 11,
    CTL_SLANT_TEXT = 12, CTL_SPACING_TEXT = 13, CTL_REGISTRY_TEXT = 14, CTL_ENCODING_TEXT = 15, CTL_OK = 16,
    CTL_SETWIDTH = 17, CTL_SETWIDTH_TEXT = 18, CTL_REMOVE = 19, CTL_FONTS = 20, CTL_NAME_GROUP = 21,
    CTL_APPLY = 22, CTL_CONVERT = 23, CTL_ADDSTYLE_TEXT = 24, CTL_ADDSTYLE = 25
};
// Title of the name group once an entry has been written.
constexpr std::uint32_t STR_ENTRIES_UPDATED = 1057;
// "Do you really want to remove the selected fonts?"
constexpr int STR_REMOVE_FONTS = 1060;
// "Converting the font metric files"
constexpr std::uint32_t STR_CONVERTING = 1406;

// The XLFD tokens (split at '-'; token 0 is the text before the first '-').
enum : std::size_t {
    // Tokens 7 to 10 (pixel size, point size and the two resolutions) and 12 (average width) have
    // no constant because no field of the dialog edits them.
    XLFD_FOUNDRY = 1, XLFD_FAMILY = 2, XLFD_WEIGHT = 3, XLFD_SLANT = 4, XLFD_SETWIDTH = 5, XLFD_ADDSTYLE = 6,
    XLFD_SPACING = 11, XLFD_REGISTRY = 13, XLFD_ENCODING = 14
};
// The tokens a psstd.fonts name pattern is built from, in order.
constexpr std::size_t PATTERN_TOKENS[] = {XLFD_FOUNDRY,  XLFD_FAMILY,  XLFD_WEIGHT,   XLFD_SLANT,   XLFD_SETWIDTH,
                                          XLFD_ADDSTYLE, XLFD_SPACING, XLFD_REGISTRY, XLFD_ENCODING};

String token(const String& name, std::size_t n) { return name.GetToken(n, '-'); }

// The text before the first blank ("r (roman)" reads "r").
String firstWord(const String& text) { return text.GetToken(0, ' '); }

// Whether a psstd.fonts line is an entry of this key: its text before the
// first comma, without the blanks around it. A line without a comma has
// no key.
bool hasKey(const String& line, const String& key) {
    // For "times , -adobe-times-..." the key is "times"; the comparison is exact, so letter case
    // counts.
    const std::size_t comma = line.Search(',');
    if (comma == String::NotFound) return false;
    String lineKey = line.Copy(0, comma);
    lineKey.EraseLeadingAndTrailingChars(' ');
    return lineKey == key;
}

// Removes every psstd.fonts entry of the key.
void removeEntries(UnxScriptFile& psstd, const String& key) {
    // The scan starts over after each removal instead of relying on the position left behind. An
    // empty line marks the end of the file's lines.
    for (String line = psstd.First(); !line.IsEmpty();) {
        if (hasKey(line, key)) {
            psstd.Remove(line);
            line = psstd.First();
        } else {
            line = psstd.Next();
        }
    }
}

// Deletes a font's link (or file) when it lies in the directory the
// installation links fonts into; a file anywhere else is the user's own
// (a font whose linking was cancelled names its original file) and stays.
void deleteInstalledFile(const DirEntry& file, const std::filesystem::path& linkDirectory) {
    const std::filesystem::path path(file.GetFull().str());
    // The name is empty for a path that ends in a slash; like "." and "..", it names no single
    // file to delete.
    const std::string name = path.filename().string();
    if (name.empty() || name == "." || name == "..") return;
    std::error_code ec;
    // The comparison is made on the directories themselves, so another spelling or a link to the
    // same directory matches. If they cannot be compared, nothing is deleted. An empty parent
    // means the current directory.
    if (!std::filesystem::equivalent(path.parent_path().empty() ? "." : path.parent_path(), linkDirectory, ec) || ec)
        return;
    struct stat status {};
    // lstat looks at the link and not at its target, so a dangling link is still found and a link
    // to a directory does not count as a directory; a real directory is left alone.
    if (::lstat(path.c_str(), &status) != 0 || S_ISDIR(status.st_mode)) return;
    file.Kill();
}

// The result is empty when XPPATH is unset or empty; callers have to check for that before using
// it as a directory.
std::filesystem::path configSubdirectory(const char* relative) {
    const char* config = std::getenv("XPPATH");
    if (!config || !*config) return {};
    return std::filesystem::path(config) / relative;
}

}  // namespace

FontNameDlg::FontNameDlg(Window* parent, UnxScriptFile& psstd, Type1FontFileList& fonts)
    : ModalDialog(parent, XpResId(DLG_FONT_NAME)),
      m_rPSStdFonts(psstd),
      m_rFonts(fonts),
      m_aFontLB(this, XpResId(CTL_FONTS)),
      m_aFoundryCB(this, XpResId(CTL_FOUNDRY)),
      m_aFamilyEdit(this, XpResId(CTL_FAMILY)),
      m_aWeightCB(this, XpResId(CTL_WEIGHT)),
      m_aSlantCB(this, XpResId(CTL_SLANT)),
      m_aSetWidthCB(this, XpResId(CTL_SETWIDTH)),
      m_aAddStyleCB(this, XpResId(CTL_ADDSTYLE)),
      m_aSpacingLB(this, XpResId(CTL_SPACING)),
      m_aRegistryCB(this, XpResId(CTL_REGISTRY)),
      m_aEncodingCB(this, XpResId(CTL_ENCODING)),
      m_aApplyBtn(this, XpResId(CTL_APPLY)),
      m_aRemoveBtn(this, XpResId(CTL_REMOVE)),
      m_aConvertBtn(this, XpResId(CTL_CONVERT)),
      m_aOKBtn(this, XpResId(CTL_OK)),
      m_aNameGroup(this, XpResId(CTL_NAME_GROUP)),
      m_aFontsTxt(this, XpResId(CTL_FONTS_TEXT)),
      m_aFoundryTxt(this, XpResId(CTL_FOUNDRY_TEXT)),
      m_aFamilyTxt(this, XpResId(CTL_FAMILY_TEXT)),
      m_aWeightTxt(this, XpResId(CTL_WEIGHT_TEXT)),
      m_aSlantTxt(this, XpResId(CTL_SLANT_TEXT)),
      m_aSpacingTxt(this, XpResId(CTL_SPACING_TEXT)),
      m_aRegistryTxt(this, XpResId(CTL_REGISTRY_TEXT)),
      m_aEncodingTxt(this, XpResId(CTL_ENCODING_TEXT)),
      m_aSetWidthTxt(this, XpResId(CTL_SETWIDTH_TEXT)),
      m_aAddStyleTxt(this, XpResId(CTL_ADDSTYLE_TEXT)) {
    FreeResource();
    m_aFontLB.EnableMultiSelection(true);

    // The first line with the font's base name as key supplies the family for the list entry and,
    // for a font without a name, the name itself. A font without such a line is listed with an
    // empty family.
    for (Type1FontFile* font : m_rFonts) {
        const String base = font->fontFile.GetBase();
        String family;
        for (String line = m_rPSStdFonts.First(); !line.IsEmpty(); line = m_rPSStdFonts.Next()) {
            if (!hasKey(line, base)) continue;
            String pattern = line.GetToken(1, ',');
            // The lines keep their newline, which would otherwise end up in the last token, the
            // encoding.
            pattern.EraseTrailingChars('\n');
            family = token(pattern, XLFD_FAMILY);
            if (font->fontName.IsEmpty()) {
                // The entry's tokens with empty size fields, as an XLFD name.
                String name;
                for (std::size_t n = XLFD_FOUNDRY; n <= XLFD_ADDSTYLE; ++n) name += "-" + token(pattern, n);
                // Four dashes make tokens 7 to 10 empty, so that the spacing appended next is
                // token 11 again, where the rest of the dialog looks for it.
                name += "----";
                for (std::size_t n = XLFD_SPACING; n <= XLFD_ENCODING; ++n) name += "-" + token(pattern, n);
                font->fontName = name;
            }
            break;
        }
        AppendFontEntry(font, family);
    }
    // Every named font's entry in the standard form; then the first font
    // is shown (writing the entries moves them in the list).
    ChangeAll();
    if (m_aFontLB.GetEntryCount() > 0) m_aFontLB.SelectEntryPos(0);
    // Called directly, because the select handler is linked only below.
    SelectFont();

    m_aOKBtn.SetClickHdl(LINK(this, FontNameDlg, ClickBtnHdl));
    m_aRemoveBtn.SetClickHdl(LINK(this, FontNameDlg, ClickBtnHdl));
    m_aApplyBtn.SetClickHdl(LINK(this, FontNameDlg, ClickBtnHdl));
    m_aConvertBtn.SetClickHdl(LINK(this, FontNameDlg, ClickBtnHdl));
    m_aFontLB.SetSelectHdl(LINK(this, FontNameDlg, SelectHdl));
}

FontNameDlg::~FontNameDlg() = default;

bool FontNameDlg::Close() {
    // ConvertMetrics is still walking the records and uses this dialog as a parent, so it must not
    // end before the run does.
    if (m_bConverting) return false;
    return ModalDialog::Close();
}

void FontNameDlg::AppendFontEntry(Type1FontFile* font, const String& family) {
    // The label reads like "times.pfb=times". Since it contains the family, a changed family needs
    // a new entry.
    const std::uint16_t pos = m_aFontLB.InsertEntry(font->fontFile.GetName() + "=" + family);
    m_aFontLB.SetEntryData(pos, font);
}

// The result is a list of its own, so callers can go on using it while they remove or reinsert
// entries and the selection changes under them.
Type1FontFileList FontNameDlg::SelectedFonts() const {
    Type1FontFileList selected;
    for (std::uint16_t i = 0; i < m_aFontLB.GetSelectEntryCount(); ++i)
        if (auto* font = static_cast<Type1FontFile*>(m_aFontLB.GetEntryData(m_aFontLB.GetSelectEntryPos(i))))
            selected.push_back(font);
    return selected;
}

// Gives the token's value when the selected fonts agree on it, else "*". Two fonts with the
// weights "bold" and "medium" give "*", while "adobe" in both gives "adobe". A token that is empty
// in all of them gives an empty text, which Apply writes as such, unlike "*".
String FontNameDlg::matchSelectionToken(std::size_t n) const {
    const std::uint16_t count = m_aFontLB.GetSelectEntryCount();
    if (count == 0) return "*";
    const auto* first = static_cast<const Type1FontFile*>(m_aFontLB.GetEntryData(m_aFontLB.GetSelectEntryPos(0)));
    if (!first) return "*";
    const String value = token(first->fontName, n);
    for (std::uint16_t i = 1; i < count; ++i) {
        const auto* other =
            static_cast<const Type1FontFile*>(m_aFontLB.GetEntryData(m_aFontLB.GetSelectEntryPos(i)));
        if (other && token(other->fontName, n) != value) return "*";
    }
    return value;
}

void FontNameDlg::SelectFont() {
    // Without a selection the fields keep what they show.
    if (m_aFontLB.GetSelectEntryCount() == 0) return;
    m_aFoundryCB.SetText(matchSelectionToken(XLFD_FOUNDRY));
    m_aFamilyEdit.SetText(matchSelectionToken(XLFD_FAMILY));
    m_aWeightCB.SetText(matchSelectionToken(XLFD_WEIGHT));
    m_aSlantCB.SetText(matchSelectionToken(XLFD_SLANT));
    m_aSetWidthCB.SetText(matchSelectionToken(XLFD_SETWIDTH));
    m_aAddStyleCB.SetText(matchSelectionToken(XLFD_ADDSTYLE));
    const String spacing = matchSelectionToken(XLFD_SPACING);
    // The box's entries may carry an explanation after the value, so only their first word is
    // compared. The "*" entry is the fallback when the fonts differ or their spacing is not in the
    // box.
    std::uint16_t pos = m_aSpacingLB.GetEntryPos(String("*"));
    for (std::uint16_t i = 0; i < m_aSpacingLB.GetEntryCount(); ++i) {
        if (firstWord(m_aSpacingLB.GetEntry(i)) == spacing) {
            pos = i;
            break;
        }
    }
    m_aSpacingLB.SetNoSelection();
    if (pos != LISTBOX_ENTRY_NOTFOUND) m_aSpacingLB.SelectEntryPos(pos);
    m_aRegistryCB.SetText(matchSelectionToken(XLFD_REGISTRY));
    m_aEncodingCB.SetText(matchSelectionToken(XLFD_ENCODING));
}

void FontNameDlg::ChangeAll() {
    // A copy: every change moves the font's list entry.
    const Type1FontFileList fonts = m_rFonts;
    // Passing the font's own name makes ChangeFontEntry read the values from it and not from the
    // fields. Fonts without a name are left out, since an empty name would mean the opposite.
    for (Type1FontFile* font : fonts)
        if (!font->fontName.IsEmpty()) ChangeFontEntry(font, font->fontName);
}

void FontNameDlg::changeSelected() {
    // Taken before the first change, because ChangeFontEntry removes and reinserts the list entry
    // and its selection is lost with it.
    const Type1FontFileList selected = SelectedFonts();
    // The empty name tells ChangeFontEntry to take the values from the dialog's fields.
    for (Type1FontFile* font : selected) ChangeFontEntry(font, String());
    // The changed fonts stay selected, so that the next change applies to
    // them too.
    for (Type1FontFile* font : selected) {
        // The entry is looked up by its record, since both its position and its label may have
        // changed.
        const std::uint16_t pos = m_aFontLB.GetEntryPos(static_cast<const void*>(font));
        if (pos != LISTBOX_ENTRY_NOTFOUND) m_aFontLB.SelectEntryPos(pos);
    }
}

// Gives a font a new name in its record, its psstd.fonts line and its list entry. The values come
// from name when it is not empty, else from the fields. They are held in the order of
// PATTERN_TOKENS, so the index into values and the index into that table have to stay matched.
void FontNameDlg::ChangeFontEntry(Type1FontFile* font, const String& name) {
    String values[std::size(PATTERN_TOKENS)];
    if (!name.IsEmpty()) {
        for (std::size_t i = 0; i < std::size(PATTERN_TOKENS); ++i) values[i] = token(name, PATTERN_TOKENS[i]);
    } else {
        values[0] = m_aFoundryCB.GetText();
        values[1] = m_aFamilyEdit.GetText();
        values[2] = m_aWeightCB.GetText();
        values[3] = firstWord(m_aSlantCB.GetText());
        values[4] = m_aSetWidthCB.GetText();
        values[5] = m_aAddStyleCB.GetText();
        values[6] = firstWord(m_aSpacingLB.GetSelectEntry());
        values[7] = m_aRegistryCB.GetText();
        values[8] = m_aEncodingCB.GetText();
        // "*" keeps the font's own value.
        for (std::size_t i = 0; i < std::size(PATTERN_TOKENS); ++i)
            if (values[i].GetChar(0) == '*') values[i] = token(font->fontName, PATTERN_TOKENS[i]);
    }
    m_aNameGroup.SetText(XpResString(STR_ENTRIES_UPDATED));
    String& family = values[1];
    // A '-' inside the family would split it in two and shift every later token by one:
    // "new-century" becomes "new_century". family refers to values[1], so the pattern and the list
    // label both get the changed text.
    for (char& c : family.str())
        if (c == '-') c = '_';

    // The values adobe, times, bold, r, normal, an empty style, p, iso8859 and 1 give
    // "-adobe-times-bold-r-normal--%d-%d-%d-%d-p-0-iso8859-1". The four %d and the 0 fill tokens 7
    // to 10 and 12, so each value can be read back under its XLFD number.
    const String pattern = "-" + values[0] + "-" + family + "-" + values[2] + "-" + values[3] + "-" + values[4] +
                           "-" + values[5] + "-%d-%d-%d-%d-" + values[6] + "-0-" + values[7] + "-" + values[8];
    const String base = font->fontFile.GetBase();
    const String entry = base + ", " + pattern + "\n";
    // Later selections and "*" fields read their tokens from this name, so it has to follow the
    // entry.
    font->fontName = pattern;

    // The first entry of the key takes the new text; any later one goes.
    bool found = false;
    for (String line = m_rPSStdFonts.First(); !line.IsEmpty();) {
        if (!hasKey(line, base)) {
            line = m_rPSStdFonts.Next();
        } else if (!found) {
            m_rPSStdFonts.Replace(entry, UnxScriptFile::NoEntry);
            found = true;
            line = m_rPSStdFonts.Next();
        } else if (line != entry) {
            m_rPSStdFonts.Remove(UnxScriptFile::NoEntry);
            // The new scan meets the line replaced earlier once more; the comparison with entry
            // above is what keeps that line from being removed too.
            line = m_rPSStdFonts.First();
        } else {
            line = m_rPSStdFonts.Next();
        }
    }
    // A font that had no line yet gets one at the end.
    if (!found) m_rPSStdFonts.Append(entry);

    const std::uint16_t pos = m_aFontLB.GetEntryPos(static_cast<const void*>(font));
    // The old entry goes before the new one is inserted, so that the font is not listed twice.
    if (pos != LISTBOX_ENTRY_NOTFOUND) m_aFontLB.RemoveEntry(pos);
    AppendFontEntry(font, family);
}

void FontNameDlg::RemoveSelectedFonts() {
    if (m_aFontLB.GetSelectEntryCount() == 0 || !AreYouSure(this, STR_REMOVE_FONTS)) return;
    // Without XPPATH both paths are empty: the files are then left where they are, and only the
    // entries and records go.
    const std::filesystem::path fontLinks = configSubdirectory("pssoftfonts");
    const std::filesystem::path metricLinks = configSubdirectory("fontmetrics/afm");
    // Collected before anything is removed, since the loops below change the list box and with it
    // the selection.
    const Type1FontFileList removed = SelectedFonts();
    for (Type1FontFile* font : removed) {
        // Both paths come from the same variable, so testing one of them covers the other.
        if (!fontLinks.empty()) {
            deleteInstalledFile(font->fontFile, fontLinks);
            deleteInstalledFile(font->metricFile, metricLinks);
        }
        // This needs the font's base name, so it has to come before the record is deleted.
        removeEntries(m_rPSStdFonts, font->fontFile.GetBase());
        m_rFonts.erase(std::remove(m_rFonts.begin(), m_rFonts.end(), font), m_rFonts.end());
    }
    for (Type1FontFile* font : removed) {
        const void* data = font;
        // The list entries hold the bare record pointer, so each entry with it has to go before
        // the delete; otherwise a later selection would read a deleted record.
        for (std::uint16_t pos; (pos = m_aFontLB.GetEntryPos(data)) != LISTBOX_ENTRY_NOTFOUND;)
            m_aFontLB.RemoveEntry(pos);
        delete font;
    }
    if (m_aFontLB.GetEntryCount() > 0) m_aFontLB.SelectEntryPos(0);
    // Shows the font selected above; when the list is now empty, this returns at once and the
    // fields keep their text.
    SelectFont();
}

void FontNameDlg::ConvertMetric(const Type1FontFile& font, bool reencode) {
    const DirEntry metric = font.metricFile;
    int code = MetricConverter::ConvertAFM(metric);
    // Reencoding runs only after a conversion that returned 0, so at most one error is shown for a
    // font: the first.
    if (code == 0 && reencode) code = MetricConverter::ConvertEncoding(metric, font.fontFile);
    if (code != 0) MetricConverter::ShowError(this, code, metric.GetFull());
}

void FontNameDlg::ConvertMetrics() {
    // The second argument tells the options dialog whether there is a selection to convert.
    MetricOptionsDialog options(this, m_aFontLB.GetSelectEntryCount() > 0);
    if (options.Execute() == 0) return;
    const bool reencode = options.Reencode();
    if (!options.AllFonts()) {
        // The selected fonts are converted without a progress dialog, so this run cannot be
        // cancelled.
        for (const Type1FontFile* font : SelectedFonts()) ConvertMetric(*font, reencode);
        return;
    }
    ProgressDialog progress(this, true, 0, 100);
    progress.startOperation(XpResString(STR_CONVERTING));
    progress.setRange(0, static_cast<int>(m_rFonts.size()));
    for (std::size_t i = 0; i < m_rFonts.size(); ++i) {
        progress.setFilename(m_rFonts[i]->metricFile.GetName());
        progress.setValue(static_cast<int>(i));
        // Cancel takes effect between two files; metrics already converted stay converted.
        if (progress.isCancelled()) break;
        ConvertMetric(*m_rFonts[i], reencode);
    }
}

IMPL_LINK(FontNameDlg, ClickBtnHdl, PushButton*, pButton) {
    // The progress dialog hands events on while metric files are
    // converted: the list must stay as it is until the run ends.
    if (m_bConverting) return 0;
    if (pButton == &m_aApplyBtn) {
        changeSelected();
    } else if (pButton == &m_aRemoveBtn) {
        RemoveSelectedFonts();
    } else if (pButton == &m_aConvertBtn) {
        // Set around the whole call, including the options dialog, and reset on its normal return,
        // so the early returns in ConvertMetrics need no reset of their own.
        m_bConverting = true;
        ConvertMetrics();
        m_bConverting = false;
    } else if (pButton == &m_aOKBtn) {
        EndDialog(0);
    }
    return 0;
}

IMPL_LINK(FontNameDlg, SelectHdl, ListBox*, pBox) {
    if (pBox == &m_aFontLB) SelectFont();
    return 0;
}
