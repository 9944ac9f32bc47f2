/*
 * Runs a dialog that edits three variables of its caller through references. The constructor shows
 * the command and the pipe choice it finds there, but not the phone number, whose field is left as
 * the resource made it. A single click handler then either resizes the dialog or ends it, and only
 * the OK branch assigns to the references.
 */
#include "fax/FaxDialog.hpp"

#include "common/XpResId.hpp"

namespace {

enum : std::uint32_t {
    DLG_FAX = 1200,
    CTL_OK = 1, CTL_CANCEL = 2, CTL_PHONE_TEXT = 3, CTL_PHONE = 4, CTL_EXPAND = 5,
    CTL_COMMAND = 6, CTL_PIPE = 7, CTL_FILE = 8,
    STR_EXPAND = 1201, STR_COLLAPSE = 1202
};

}  // namespace

std::unique_ptr<FaxDialog> FaxDialog::Create(Window* parent, String& command, bool& usePipe, String& phone) {
    return std::unique_ptr<FaxDialog>(new FaxDialog(parent, command, usePipe, phone));
}

FaxDialog::FaxDialog(Window* parent, String& command, bool& usePipe, String& phone)
    : ModalDialog(parent, XpResId(DLG_FAX)),
      m_rCommand(command),
      m_rUsePipe(usePipe),
      m_rPhone(phone),
      m_aOKButton(this, XpResId(CTL_OK)),
      m_aCancelButton(this, XpResId(CTL_CANCEL)),
      m_aPhoneText(this, XpResId(CTL_PHONE_TEXT)),
      m_aPhoneEdit(this, XpResId(CTL_PHONE)),
      m_aExpandButton(this, XpResId(CTL_EXPAND)),
      m_aCommandEdit(this, XpResId(CTL_COMMAND)),
      m_aPipeButton(this, XpResId(CTL_PIPE)),
      m_aFileButton(this, XpResId(CTL_FILE)) {
    // The controls above are built from the dialog's resource, so it is released only after them.
    FreeResource();

    m_aCommandEdit.SetText(m_rCommand);
    if (m_rUsePipe) m_aPipeButton.Check();
    else m_aFileButton.Check();

    m_aOKButton.SetClickHdl(LINK(this, FaxDialog, ClickBtnHdl));
    m_aCancelButton.SetClickHdl(LINK(this, FaxDialog, ClickBtnHdl));
    m_aExpandButton.SetClickHdl(LINK(this, FaxDialog, ClickBtnHdl));
}

FaxDialog::~FaxDialog() = default;

IMPL_LINK(FaxDialog, ClickBtnHdl, PushButton*, pButton) {
    if (pButton == &m_aExpandButton) {
        // The inner height changes between the two sizes; the width stays.
        Size inner = PixelToLogic(GetOutputSizePixel(), MAP_APPFONT);
        // m_bExpanded still holds the old state here and in the next line: a first click finds
        // false, sets the height to 100 and labels the button for collapsing. It is flipped last
        // for that reason.
        inner.Height = m_bExpanded ? CollapsedHeight : ExpandedHeight;
        m_aExpandButton.SetText(XpResString(m_bExpanded ? STR_EXPAND : STR_COLLAPSE));
        Size outer = LogicToPixel(inner, MAP_APPFONT);
        long left = 0, top = 0, right = 0, bottom = 0;
        GetBorderWidths(left, top, right, bottom);
        // SetSizePixel takes the outer size, so the borders are added to the inner one; without
        // them the dialog would shrink at each click.
        SetSizePixel(Size{outer.Width + left + right, outer.Height + top + bottom});
        m_bExpanded = !m_bExpanded;
    } else if (pButton == &m_aOKButton) {
        m_rCommand = m_aCommandEdit.GetText();
        m_rUsePipe = m_aPipeButton.IsChecked();
        m_rPhone = m_aPhoneEdit.GetText();
        EndDialog(1);
    } else if (pButton == &m_aCancelButton) {
        EndDialog(0);
    }
    return 0;
}
