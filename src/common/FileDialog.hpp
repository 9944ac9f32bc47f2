#pragma once

#include "common/PathDialog.hpp"
#include "platform/toolkit/Link.hpp"
#include "platform/tools/Export.hpp"
#include "platform/tools/String.hpp"

#include <cstdint>

class ImpFileDialog;

// Style bit of a file chooser that saves (asks before replacing a file)
// rather than opens.
constexpr WinBits WB_SAVEAS = 0x00400000;

// A modal file chooser over name patterns (filters): a file list, a
// directory list and a list of filters. Like the directory chooser it
// navigates by changing the process's working directory.
class KESTREL_EXPORT FileDialog : public PathDialog {
public:
    // With WB_SAVEAS in style the chooser saves, else it opens.
    FileDialog(Window* parent, WinBits style = 0);
    ~FileDialog() override;

    // Appends a filter: a name shown in the filter list and a pattern such
    // as "*.afm" (alternatives separated by ';'). The first one added is
    // selected. The third text is accepted for compatibility and ignored.
    void AddFilter(const String& name, const String& type);
    void AddFilter(const String& name, const String& type, const String& system);
    // Removes the first filter with exactly this name.
    void RemoveFilter(const String& name);
    void RemoveAllFilter();
    // Selects the first filter of that name, or none.
    void SetCurFilter(const String& name);
    // The selected filter's name, or empty.
    String GetCurFilter() const;
    std::uint16_t GetFilterCount() const;
    // Empty for an index outside the table.
    String GetFilterName(std::uint16_t index) const;
    String GetFilterType(std::uint16_t index) const;

    // Called when a file was selected or a filter chosen: the handlers,
    // when set, get this dialog.
    virtual void FileSelect();
    virtual void FilterSelect();
    void SetFileSelectHdl(const Link& link) { m_aFileHdl = link; }
    void SetFilterSelectHdl(const Link& link) { m_aFilterHdl = link; }

    ImpFileDialog* GetFileImpl() const;

private:
    Link m_aFileHdl;
    Link m_aFilterHdl;
};
