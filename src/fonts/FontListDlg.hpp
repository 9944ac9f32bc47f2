#pragma once

#include "fonts/Type1FontFile.hpp"
#include "platform/toolkit/Button.hpp"
#include "platform/toolkit/Dialog.hpp"
#include "platform/toolkit/FixedText.hpp"
#include "platform/toolkit/Link.hpp"
#include "platform/toolkit/ListBox.hpp"
#include "platform/tools/Export.hpp"
#include "platform/tools/String.hpp"

// Shows a list of fonts under a message (resource 1026), one entry per
// record, and, when the caller allows it, lets the user take fonts off the
// list: after a confirmation the selected fonts' records are removed from
// the caller's list and deleted. Without removal the remove button is
// hidden. The modal run always ends with 0; the caller looks at its list.
class KESTREL_EXPORT FontListDlg : public ModalDialog {
public:
    // fonts: the caller's list, not owned (the records it holds are the
    // caller's, except those this dialog removes and deletes); it must
    // outlive the dialog. nameParts: entries show the family, weight,
    // slant and set width after the file name.
    FontListDlg(Window* parent, Type1FontFileList& fonts, const String& title, const String& message,
                bool removable, bool nameParts);
    ~FontListDlg() override;

    // The entry text of a record: its file name, with name parts
    // "times.pfb (times-bold-i-normal)" from its name or, without one,
    // from the name its font header gives.
    String getFontFileLine(const Type1FontFile* font) const;

    DECL_LINK(ClickBtnHdl, PushButton*);

private:
    Type1FontFileList& m_rFonts;  // the caller's
    bool m_bNameParts;
    FixedText m_aMessageTxt;      // 4
    MultiListBox m_aFontLB;       // 2
    OKButton m_aOKBtn;            // 1
    PushButton m_aRemoveBtn;      // 3
};
