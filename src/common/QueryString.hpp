#pragma once

#include "platform/toolkit/Button.hpp"
#include "platform/toolkit/Dialog.hpp"
#include "platform/toolkit/Edit.hpp"
#include "platform/toolkit/FixedText.hpp"
#include "platform/tools/Export.hpp"
#include "platform/tools/String.hpp"

// A modal one-line prompt (resource 1003). OK copies the field into the
// caller's string and ends with 1; Cancel ends with 0 and leaves it alone.
class KESTREL_EXPORT QueryString : public ModalDialog {
public:
    // parent, label, and the caller's string (initial text; result after OK).
    // The string is referenced, not owned: it must outlive the dialog.
    QueryString(Window* parent, String& label, String& result);

    OKButton& GetOKButton() { return m_aOKButton; }
    CancelButton& GetCancelButton() { return m_aCancelButton; }
    Edit& GetEdit() { return m_aEdit; }
    FixedText& GetFixedText() { return m_aFixedText; }

    DECL_LINK(ClickBtnHdl, Button*);

private:
    OKButton m_aOKButton;
    CancelButton m_aCancelButton;
    Edit m_aEdit;
    FixedText m_aFixedText;
    String& m_rReturnValue;
};
