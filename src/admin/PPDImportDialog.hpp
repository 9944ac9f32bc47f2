#pragma once

#include "admin/FilteredList.hpp"
#include "platform/toolkit/Edit.hpp"

#include "platform/toolkit/Button.hpp"
#include "platform/toolkit/Dialog.hpp"
#include "platform/toolkit/FixedText.hpp"
#include "platform/toolkit/Link.hpp"
#include "platform/toolkit/ListBox.hpp"
#include "platform/tools/DirEntry.hpp"
#include "platform/tools/Export.hpp"
#include "platform/tools/String.hpp"

#include <memory>
#include <vector>

// Installs new PPD drivers (resource 1004). The user picks a source
// directory; every PPD file there is listed under the printer name it
// states; OK copies the selected files into the driver directory "ppds" of
// the configuration directory, with the extension "PPD", where the next
// rebuild of the driver catalogue finds them.
//
// The directory listed last is remembered in the printer-defaults profile
// (OrvoPrinter/LastPPDPath) and offered first the next time.
//
// The modal result is 1 after OK (whatever was copied) and 0 after Cancel.
class KESTREL_EXPORT PPDImportDialog : public ModalDialog {
public:
    // parent, and the configuration directory (the value of XPPATH).
    PPDImportDialog(Window* parent, const String& configDirectory);
    ~PPDImportDialog() override;

    // Lists the PPD files of the source directory. While it lists, the
    // dialog's own controls are disabled and closing the dialog does
    // nothing, so the events the progress dialog hands on cannot start a
    // second listing or end the dialog half-way; only the progress
    // dialog's Cancel acts. A call made during a listing is ignored.
    void Import(const String& path);
    bool IsListing() const { return m_bListing; }
    bool Close() override;

    OKButton& GetOKButton() { return m_aOKBtn; }
    CancelButton& GetCancelButton() { return m_aCancelBtn; }
    ListBox& GetPathBox() { return m_aPathBox; }
    PushButton& GetSearchButton() { return m_aSearchBtn; }
    FixedText& GetDriverText() { return m_aDriverTxt; }
    MultiListBox& GetDriverList() { return m_aDriverLB; }
    Edit& GetFilter() { return m_aFilter; }

    // The name a source file gets in the driver directory: its base name
    // with blanks and commas made underscores, and the extension PPD.
    static String DriverFileName(const DirEntry& source);

    DECL_LINK(ClickBtnHdl, PushButton*);
    DECL_LINK(SelectHdl, ListBox*);
    // Typing in the filter narrows the driver list.
    DECL_LINK(FilterHdl, Edit*);

private:
    // Empties the driver list and frees the paths its entries carry.
    void ClearDriverList();
    // Copies the selected drivers into the driver directory; answers the
    // source files that could not be copied.
    std::vector<String> CopySelectedDrivers();

    String m_aConfigDirectory;
    OKButton m_aOKBtn;          // 1
    CancelButton m_aCancelBtn;  // 2
    FixedText m_aPathTxt;       // 9
    ListBox m_aPathBox;         // 6
    PushButton m_aSearchBtn;    // 3
    FixedText m_aDriverTxt;     // 4
    MultiListBox m_aDriverLB;   // 5
    GroupBox m_aPathGroup;      // 7
    GroupBox m_aDriverGroup;    // 8
    FixedText m_aFilterTxt;     // 11
    Edit m_aFilter;             // 12: words the listed drivers hold
    FilteredList m_aDrivers{m_aDriverLB};  // every driver found, the list shows the matching
    String m_aLoadingPPD;       // text 10: title of the progress dialog
    String m_aInstructions;     // label 4's text while drivers are listed
    String m_aNoDrivers;        // text 13: label 4's text when none are found
    // The full paths the driver list's entries carry as their data.
    std::vector<std::unique_ptr<String>> m_aDriverPaths;
    bool m_bListing = false;
};
