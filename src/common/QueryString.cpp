/*
 * Prompts for one line of text, starting from the caller's string and writing the edited text back
 * through the same reference when OK is pressed.
 */
#include "common/QueryString.hpp"

#include "common/XpResId.hpp"

QueryString::QueryString(Window* pParent, String& rLabel, String& rReturnValue)
    : ModalDialog(pParent, XpResId(1003)),
      m_aOKButton(this, XpResId(3)),
      m_aCancelButton(this, XpResId(4)),
      m_aEdit(this, XpResId(2)),
      m_aFixedText(this, XpResId(1)),
      m_rReturnValue(rReturnValue) {
    // Cancel keeps the toolkit's own behaviour (ends the run with 0).
    m_aOKButton.SetClickHdl(LINK(this, QueryString, ClickBtnHdl));
    m_aFixedText.SetText(rLabel);
    m_aEdit.SetText(m_rReturnValue);
    FreeResource();
}

IMPL_LINK(QueryString, ClickBtnHdl, Button*, pButton) {
    if (pButton == &m_aOKButton) {
        // Copied before EndDialog, so the result is in place when the run ends; an empty field is
        // copied as well.
        m_rReturnValue = m_aEdit.GetText();
        EndDialog(1);
    } else {
        EndDialog(0);
    }
    return 0;
}
