/*
 * Passes the filter calls of the public file chooser on to the ImpFileDialog behind it, which owns
 * the filter table and the controls. News travels the other way through FileSelect and
 * FilterSelect, which hand this dialog to the handlers that were set.
 */
#include "common/FileDialog.hpp"

#include "common/ImpFileDialog.hpp"

FileDialog::FileDialog(Window* parent, WinBits style) : PathDialog(parent, style) {
    // Replaces the directory chooser built by PathDialog.
    m_aImpl.CreateDialog(this, static_cast<std::uint32_t>(style), WINDOW_FILEDIALOG);
}

FileDialog::~FileDialog() = default;

// The unchecked cast relies on the constructor having asked m_aImpl for WINDOW_FILEDIALOG; with
// another kind of implementation the forwarding calls below would be undefined.
ImpFileDialog* FileDialog::GetFileImpl() const { return static_cast<ImpFileDialog*>(GetImpl()); }

void FileDialog::AddFilter(const String& name, const String& type) { GetFileImpl()->AddFilter(name, type); }
void FileDialog::AddFilter(const String& name, const String& type, const String&) { AddFilter(name, type); }
void FileDialog::RemoveFilter(const String& name) { GetFileImpl()->RemoveFilter(name); }
void FileDialog::RemoveAllFilter() { GetFileImpl()->RemoveAllFilter(); }
void FileDialog::SetCurFilter(const String& name) { GetFileImpl()->SetCurFilter(name); }
String FileDialog::GetCurFilter() const { return GetFileImpl()->GetCurFilter(); }
std::uint16_t FileDialog::GetFilterCount() const { return GetFileImpl()->GetFilterCount(); }
String FileDialog::GetFilterName(std::uint16_t index) const { return GetFileImpl()->GetFilterName(index); }
String FileDialog::GetFilterType(std::uint16_t index) const { return GetFileImpl()->GetFilterType(index); }

void FileDialog::FileSelect() { m_aFileHdl.Call(this); }
void FileDialog::FilterSelect() { m_aFilterHdl.Call(this); }
