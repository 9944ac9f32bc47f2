#pragma once

#include "fonts/Type1FontFile.hpp"
#include "platform/toolkit/Button.hpp"
#include "platform/toolkit/Dialog.hpp"
#include "platform/toolkit/Edit.hpp"
#include "platform/toolkit/FixedText.hpp"
#include "platform/toolkit/Link.hpp"
#include "platform/tools/Export.hpp"
#include "platform/tools/String.hpp"

// Copies Type 1 fonts (".pfa", ".pfb") and their AFM files from a source
// directory, a mounted disk for instance, into a directory of the
// installation (resource 1065), by default the suite's own Type 1 font
// directory. The fonts found are shown for review first; a font's AFM file
// is the one of the same base name, and arrives under the font's base
// name with the extension "afm". The import only copies files: whoever
// opened the dialog installs the fonts of importedDirectory afterwards.
//
// The modal run ends with 0, after OK (the import) or Cancel.
class KESTREL_EXPORT FontImportDialog : public ModalDialog {
public:
    explicit FontImportDialog(Window* parent);
    ~FontImportDialog() override;

    // Copies the fonts of the source field's directory into the target
    // field's; sets importedDirectory to the target when the import went
    // through (the user may have taken every font off the list).
    void copyFonts();
    // Empty until an import went through, then the target directory.
    const String& GetImportedDirectory() const { return importedDirectory; }
    // Closing the window does nothing while the fonts are being copied.
    bool Close() override;

    DECL_LINK(ClickBtnHdl, PushButton*);

private:
    // Lists the source's fonts with the AFM files of their base names, as
    // new records appended to fonts; false when the user cancelled.
    bool findFonts(const String& source, Type1FontFileList& fonts);

    String importedDirectory;
    bool m_bCopying = false;
    OKButton m_aOKBtn;             // 1
    CancelButton m_aCancelBtn;     // 2
    GroupBox m_aSourceGroup;       // 5
    Edit m_aSourceEdit;            // 3
    PushButton m_aSourceBtn;       // 4
    GroupBox m_aTargetGroup;       // 8
    Edit m_aTargetEdit;            // 6
    PushButton m_aTargetBtn;       // 7
};
