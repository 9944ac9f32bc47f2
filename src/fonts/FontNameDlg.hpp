#pragma once

#include "fonts/Type1FontFile.hpp"
#include "platform/toolkit/Button.hpp"
#include "platform/toolkit/ComboBox.hpp"
#include "platform/toolkit/Dialog.hpp"
#include "platform/toolkit/Edit.hpp"
#include "platform/toolkit/FixedText.hpp"
#include "platform/toolkit/Link.hpp"
#include "platform/toolkit/ListBox.hpp"
#include "platform/tools/Export.hpp"
#include "platform/tools/String.hpp"

class UnxScriptFile;

// Shows the fonts being installed (or all installed fonts) and lets the
// user edit the X name of one or several of them field by field (resource
// 1030). It writes the fonts' entries of the standard-font list
// psstd.fonts, one per key ("<base name>, <name pattern>\n"), in the
// editor it is given: the caller's destruction of that editor writes the
// file. Its construction already writes the entry of every named font, so
// that opening and closing it brings each into the standard form.
//
// It also removes fonts (their links in the configuration directory, their
// entries and their records) and converts their metric files. The modal
// run always ends with 0; the caller looks at its list, whose records'
// fontName hold the name patterns last written.
class KESTREL_EXPORT FontNameDlg : public ModalDialog {
public:
    // psstd: the editor of psstd.fonts; fonts: the caller's list, whose
    // records the dialog deletes when the user removes their fonts. Both are
    // not owned and must outlive the dialog.
    FontNameDlg(Window* parent, UnxScriptFile& psstd, Type1FontFileList& fonts);
    ~FontNameDlg() override;

    // Writes the entry of every record that has a name, under that name.
    void ChangeAll();
    // Writes the entries of the selected fonts from the name fields.
    void changeSelected();
    // Writes font's entry under name, or, with an empty name, under the
    // name the fields give ("*" keeps the font's own value); moves its list
    // entry to the end.
    void ChangeFontEntry(Type1FontFile* font, const String& name);
    // Token n of the first selected font's name when every selected font
    // has the same one, else "*" (also with no selection).
    String matchSelectionToken(std::size_t n) const;
    // Shows the selection's common name tokens in the fields.
    void SelectFont();
    // Closing the window does nothing while metric files are converted.
    bool Close() override;

    DECL_LINK(ClickBtnHdl, PushButton*);
    DECL_LINK(SelectHdl, ListBox*);

private:
    // The records of the selected entries, in selection order.
    Type1FontFileList SelectedFonts() const;
    // The list entry of a font: file name, "=", family.
    void AppendFontEntry(Type1FontFile* font, const String& family);
    void RemoveSelectedFonts();
    void ConvertMetrics();
    // Converts font's AFM file, then re-encodes it when asked; errors are
    // shown one by one.
    void ConvertMetric(const Type1FontFile& font, bool reencode);

    UnxScriptFile& m_rPSStdFonts;   // the caller's
    Type1FontFileList& m_rFonts;    // the caller's
    bool m_bConverting = false;
    ListBox m_aFontLB;              // 20
    ComboBox m_aFoundryCB;          // 2
    Edit m_aFamilyEdit;             // 3
    ComboBox m_aWeightCB;           // 4
    ComboBox m_aSlantCB;            // 5
    ComboBox m_aSetWidthCB;         // 17
    ComboBox m_aAddStyleCB;         // 25
    ListBox m_aSpacingLB;           // 6
    ComboBox m_aRegistryCB;         // 7
    ComboBox m_aEncodingCB;         // 8
    PushButton m_aApplyBtn;         // 22
    PushButton m_aRemoveBtn;        // 19
    PushButton m_aConvertBtn;       // 23
    OKButton m_aOKBtn;              // 16
    GroupBox m_aNameGroup;          // 21
    FixedText m_aFontsTxt;          // 1
    FixedText m_aFoundryTxt;        // 9
    FixedText m_aFamilyTxt;         // 10
    FixedText m_aWeightTxt;         // 11
    FixedText m_aSlantTxt;          // 12
    FixedText m_aSpacingTxt;        // 13
    FixedText m_aRegistryTxt;       // 14
    FixedText m_aEncodingTxt;       // 15
    FixedText m_aSetWidthTxt;       // 18
    FixedText m_aAddStyleTxt;       // 24
};
