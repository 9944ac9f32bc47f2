#pragma once

#include "platform/toolkit/Button.hpp"
#include "platform/toolkit/Dialog.hpp"
#include "platform/toolkit/Edit.hpp"
#include "platform/toolkit/FixedText.hpp"
#include "platform/toolkit/Link.hpp"
#include "platform/toolkit/NumericField.hpp"
#include "platform/tools/Export.hpp"

// The queue command settings: the command that lists the system's print
// queues, how a queue name is found in its output, the print command
// template for discovered queues, and whether the configured listing runs
// before the built-in ones (group "OrvoPrinter" of the shared profile).
// Built from dialog resource 1048; OK stores the fields, Cancel nothing.
class KESTREL_EXPORT AdvancedDialog : public ModalDialog {
public:
    explicit AdvancedDialog(Window* parent);
    ~AdvancedDialog() override;

    DECL_LINK(ClickBtnHdl, Button*);

    // The fields with their labels, and the buttons: for the command line,
    // which fills the dialog as a user does.
    Edit& getQueueCommandEdit() { return m_aQueueCommandEdit; }
    const FixedText& getQueueCommandText() const { return m_aQueueCommandText; }
    Edit& getPrintCommandEdit() { return m_aPrintCommandEdit; }
    const FixedText& getPrintCommandText() const { return m_aPrintCommandText; }
    Edit& getForeTokenEdit() { return m_aForeTokenEdit; }
    const FixedText& getForeTokenText() const { return m_aForeTokenText; }
    NumericField& getForeCountField() { return m_aForeCountField; }
    const FixedText& getForeCountText() const { return m_aForeCountText; }
    Edit& getAftTokenEdit() { return m_aAftTokenEdit; }
    const FixedText& getAftTokenText() const { return m_aAftTokenText; }
    CheckBox& getOverrideBox() { return m_aOverrideBox; }
    OKButton& getOKButton() { return m_aOKButton; }
    CancelButton& getCancelButton() { return m_aCancelButton; }

private:
    Edit m_aQueueCommandEdit;      // 5
    FixedText m_aQueueCommandText; // 6
    Edit m_aPrintCommandEdit;      // 3
    FixedText m_aPrintCommandText; // 4
    Edit m_aForeTokenEdit;         // 7
    FixedText m_aForeTokenText;    // 8
    NumericField m_aForeCountField;// 9
    FixedText m_aForeCountText;    // 10
    Edit m_aAftTokenEdit;          // 11
    FixedText m_aAftTokenText;     // 12
    GroupBox m_aTokenGroup;        // 13
    CheckBox m_aOverrideBox;       // 14
    OKButton m_aOKButton;          // 2
    CancelButton m_aCancelButton;  // 1
};
