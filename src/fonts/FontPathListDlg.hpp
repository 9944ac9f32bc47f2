#pragma once

#include "platform/toolkit/Button.hpp"
#include "platform/toolkit/Dialog.hpp"
#include "platform/toolkit/Edit.hpp"
#include "platform/toolkit/FixedText.hpp"
#include "platform/toolkit/Link.hpp"
#include "platform/toolkit/ListBox.hpp"
#include "platform/tools/Export.hpp"
#include "platform/tools/String.hpp"

// Edits the list of font directories to install from (resource 1025). The
// user adds directories with the directory chooser, with the font import
// (which adds the directory it copied into) or from an X server's font
// path, and removes the selected ones. Each directory is listed once; OK is
// enabled only while the list holds one.
//
// OK replaces the caller's list with the dialog's and ends with 1; Cancel
// leaves it as it was and ends with 0.
class KESTREL_EXPORT FontPathListDlg : public ModalDialog {
public:
    // directories: the caller's list, not owned; it must outlive the dialog.
    FontPathListDlg(Window* parent, StringList& directories);
    ~FontPathListDlg() override;

    DECL_LINK(ClickBtnHdl, PushButton*);

private:
    // Appends the directory unless it is empty or listed already; answers
    // whether it was appended.
    bool AddDirectory(const String& directory);
    // Adds the directories of the font path of the X display named in
    // field 6, warning when that adds none.
    void AddServerDirectories();

    StringList& m_rDirectories;     // the caller's
    MultiListBox m_aDirectoryLB;    // 3
    OKButton m_aOKBtn;              // 1
    CancelButton m_aCancelBtn;      // 2
    PushButton m_aAddBtn;           // 4
    PushButton m_aRemoveBtn;        // 5
    PushButton m_aImportBtn;        // 10
    PushButton m_aServerBtn;        // 7
    Edit m_aDisplayEdit;            // 6
    FixedText m_aDirectoryTxt;      // 8
    FixedText m_aDisplayTxt;        // 9
};
