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
    // The field opens focused with its text selected: typing replaces the
    // old text, the arrow keys keep it for editing.
    m_aEdit.SelectAll();
    m_aEdit.GrabFocus();
    SetTabOrder({&m_aEdit, &m_aOKButton, &m_aCancelButton});
    FreeResource();
}

IMPL_LINK(QueryString, ClickBtnHdl, Button*, pButton) {
    if (pButton == &m_aOKButton) {
        m_rReturnValue = m_aEdit.GetText();
        EndDialog(1);
    } else {
        EndDialog(0);
    }
    return 0;
}
