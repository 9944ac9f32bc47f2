#pragma once

#include "platform/toolkit/Button.hpp"
#include "platform/toolkit/Dialog.hpp"
#include "platform/toolkit/Edit.hpp"
#include "platform/toolkit/FixedText.hpp"
#include "platform/toolkit/Link.hpp"
#include "platform/tools/Export.hpp"
#include "platform/tools/String.hpp"

#include <memory>

// Asks for the phone number of a fax job that carries none (resource 1200).
// Button 5 expands the dialog to show the fax command and the way the job
// is handed to it, for this job only. The dialog writes nothing itself: OK
// copies the command, the pipe choice and the number into the caller's
// variables and ends with 1; Cancel ends with 0 and leaves them alone.
class KESTREL_EXPORT FaxDialog : public ModalDialog {
public:
    // Heights of the dialog's inner area in dialog units.
    static constexpr long CollapsedHeight = 60;
    static constexpr long ExpandedHeight = 100;

    // A new dialog over the caller's variables, which it references (they
    // must outlive it); the caller runs it modally and destroys it.
    static std::unique_ptr<FaxDialog> Create(Window* parent, String& command, bool& usePipe, String& phone);
    ~FaxDialog() override;

    bool IsExpanded() const { return m_bExpanded; }

    DECL_LINK(ClickBtnHdl, PushButton*);

private:
    FaxDialog(Window* parent, String& command, bool& usePipe, String& phone);

    String& m_rCommand;
    bool& m_rUsePipe;
    String& m_rPhone;
    bool m_bExpanded = false;

    OKButton m_aOKButton;          // 1
    CancelButton m_aCancelButton;  // 2
    FixedText m_aPhoneText;        // 3
    Edit m_aPhoneEdit;             // 4
    PushButton m_aExpandButton;    // 5
    Edit m_aCommandEdit;           // 6
    RadioButton m_aPipeButton;     // 7
    RadioButton m_aFileButton;     // 8
};
