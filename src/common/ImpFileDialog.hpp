#pragma once

#include "common/ImpPathDialog.hpp"
#include "platform/tools/String.hpp"

#include <cstdint>
#include <utility>
#include <vector>

class FileDialog;

// The file chooser's controls and logic: a file name field with the file
// list under it, the directory list beside them, and the filter list.
class ImpFileDialog : public ImpPathDialog {
public:
    ImpFileDialog(PathDialog* dialog, std::uint32_t style, std::uint16_t type);
    ~ImpFileDialog() override;

    void UpdateEntries(bool withDirs) override;
    void SetPath(const String& path) override;
    void SetPath(const Edit& edit) override;
    String GetPath() const override;
    void PreExecute() override;

    void AddFilter(const String& name, const String& type);
    void RemoveFilter(const String& name);
    void RemoveAllFilter();
    void SetCurFilter(const String& name);
    String GetCurFilter() const;
    std::uint16_t GetFilterCount() const { return static_cast<std::uint16_t>(m_aFilterList.size()); }
    String GetFilterName(std::uint16_t index) const;
    String GetFilterType(std::uint16_t index) const;

    // The full path of the entry, with an extension added when its name has
    // none: the selected filter's (when it is a plain one), else the
    // dialog's default extension.
    String ExtendFileName(DirEntry entry) const;

    bool IsOpenMode() const { return m_bOpen; }
    const String& GetMask() const { return m_aMask; }
    char GetMaskSeparator() const { return m_cMaskSeparator; }
    FixedText* GetFileTitle() const { return m_pFileTitel.get(); }
    ListBox* GetFileList() const { return m_pFileList.get(); }
    FixedText* GetTypeTitle() const { return m_pTypeTitel.get(); }
    ListBox* GetTypeList() const { return m_pTypeList.get(); }

    DECL_LINK(SelectHdl, ListBox*);
    DECL_LINK(DblClickHdl, ListBox*);
    DECL_LINK(ClickHdl, Button*);

protected:
    bool IsFileOk(const DirEntry& path) override;

private:
    void InitControls();
    FileDialog* GetFileDialog() const;
    // Makes the selected filter the mask (all files when none is selected).
    void SetMaskFromFilter(bool separatorOnlyWhenNeeded);
    // Takes the path's last component as the mask and its directory as the
    // current one, then refills the lists.
    void EnterPathWithMask(const DirEntry& path);

    std::unique_ptr<FixedText> m_pFileTitel;
    std::unique_ptr<ListBox> m_pFileList;
    std::unique_ptr<FixedText> m_pTypeTitel;
    std::unique_ptr<ListBox> m_pTypeList;
    String m_aMask = "*";
    char m_cMaskSeparator = '\0';
    std::vector<std::pair<String, String>> m_aFilterList;  // name, type
    bool m_bOpen;
};
