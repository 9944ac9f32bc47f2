#pragma once

#include "platform/toolkit/Button.hpp"
#include "platform/toolkit/Dialog.hpp"
#include "platform/toolkit/Edit.hpp"
#include "platform/toolkit/FixedText.hpp"
#include "platform/toolkit/Link.hpp"
#include "platform/tools/Export.hpp"
#include "platform/tools/String.hpp"

// The stored fax settings (resource 1203): the fax command line and whether
// the job is handed to it on its standard input or as a file. Shows what
// the shared profile holds (the defaults when it holds nothing); OK writes
// both settings to the profile, Cancel writes nothing.
class KESTREL_EXPORT FaxConfDialog : public ModalDialog {
public:
    explicit FaxConfDialog(Window* parent);
    ~FaxConfDialog() override;

    DECL_LINK(ClickBtnHdl, PushButton*);

    // The fields and buttons: for the command line, which fills the dialog
    // as a user does.
    Edit& getCommandEdit() { return m_aCommandEdit; }
    const FixedText& getCommandText() const { return m_aCommandText; }
    RadioButton& getPipeButton() { return m_aPipeButton; }
    RadioButton& getFileButton() { return m_aFileButton; }
    OKButton& getOKButton() { return m_aOKButton; }
    CancelButton& getCancelButton() { return m_aCancelButton; }

private:
    String m_aCommand;
    bool m_bUsePipe = false;

    OKButton m_aOKButton;          // 1
    CancelButton m_aCancelButton;  // 2
    FixedText m_aCommandText;      // 3
    Edit m_aCommandEdit;           // 6
    RadioButton m_aPipeButton;     // 7
    RadioButton m_aFileButton;     // 8
};
