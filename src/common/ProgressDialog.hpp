#pragma once

#include "common/ProgressBar.hpp"
#include "platform/toolkit/Button.hpp"
#include "platform/toolkit/Dialog.hpp"
#include "platform/toolkit/FixedText.hpp"
#include "platform/toolkit/Link.hpp"
#include "platform/tools/Export.hpp"
#include "platform/tools/String.hpp"

// A modeless window showing a long run: what is being done, the file being
// worked on, a progress bar and optionally a Cancel button (resource 1400).
//
// The run stays on the GUI thread: setValue handles pending events, so the
// window repaints and a click on Cancel is seen; the run asks isCancelled
// between items. Cancel only sets the flag; the owner ends the run and
// destroys the dialog, which closes it.
class KESTREL_EXPORT ProgressDialog : public ModelessDialog {
public:
    ProgressDialog(Window* parent, bool withCancel, int minimum, int maximum);
    ~ProgressDialog() override;

    // Names the operation, restarts the bar from 0 and shows the dialog.
    void startOperation(const String& text);
    void setRange(int minimum, int maximum);
    // Sets the bar to value * 100 / (maximum - minimum) percent, then
    // handles pending events. An empty range shows 0 %.
    void setValue(int value);
    // Shows the name at once.
    void setFilename(const String& name);
    bool isCancelled() const { return m_bCancelled; }
    // Closing the window (its close button, Escape) does what Cancel does,
    // or nothing when there is no Cancel: the dialog stays while the run
    // goes on.
    bool Close() override;

    FixedText& GetOperationText() { return m_aOperation; }
    FixedText& GetFilenameText() { return m_aFilename; }
    CancelButton& GetCancelButton() { return m_aCancel; }
    ProgressBar& GetProgressBar() { return m_aProgressBar; }

    DECL_LINK(ClickBtnHdl, Button*);

private:
    FixedText m_aOperation;     // 2
    FixedText m_aFilename;      // 6
    FixedText m_aFileLabel;     // 3
    CancelButton m_aCancel;     // 1
    ProgressBar m_aProgressBar; // 5
    int m_nMaximum;
    int m_nMinimum;
    bool m_bWithCancel;
    bool m_bCancelled = false;
};
