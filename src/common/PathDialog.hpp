#pragma once

#include "platform/toolkit/Dialog.hpp"
#include "platform/toolkit/Edit.hpp"
#include "platform/toolkit/Link.hpp"
#include "platform/tools/Export.hpp"
#include "platform/tools/String.hpp"

#include <cstdint>
#include <memory>

class ImpPathDialog;
class PathDialog;

// Kinds of chooser implementation.
constexpr std::uint16_t WINDOW_PATHDIALOG = 318;
constexpr std::uint16_t WINDOW_FILEDIALOG = 319;

// Holds the implementation of a chooser, which builds the controls.
class KESTREL_EXPORT ImpDqFileDlg {
public:
    ImpDqFileDlg();
    ~ImpDqFileDlg();
    ImpDqFileDlg(const ImpDqFileDlg&) = delete;
    ImpDqFileDlg& operator=(const ImpDqFileDlg&) = delete;

    // Replaces the current implementation (deleting its controls): a
    // directory chooser for WINDOW_PATHDIALOG, a file chooser for any other
    // type.
    void CreateDialog(PathDialog* dialog, std::uint32_t style, std::uint16_t type);
    ImpPathDialog* GetDialog() const { return m_pDlg.get(); }

private:
    std::unique_ptr<ImpPathDialog> m_pDlg;
};

// A modal directory chooser. It navigates by changing the process's current
// working directory: the directory shown is always the current one, and it
// stays changed after the dialog closes. The controls are built in code.
class KESTREL_EXPORT PathDialog : public ModalDialog {
public:
    PathDialog(Window* parent, WinBits style = 0);
    ~PathDialog() override;

    // Fills the lists, places controls the owner added, and runs the dialog:
    // 1 after OK, 0 after Cancel.
    short Execute() override;
    // The path the field shows, absolute, whatever ended the dialog.
    String GetPath() const;
    void SetPath(const String& path);
    void SetPath(const Edit& edit);

    // Asked before a directory is accepted: the OK handler's answer when one
    // is set (it is called with this dialog), else 1.
    virtual long OK();
    void SetOKHdl(const Link& link) { m_aOKHdl = link; }
    const Link& GetOKHdl() const { return m_aOKHdl; }

    // The extension the file chooser adds to a name without one when no
    // filter is selected.
    void SetDefaultExt(const String& ext) { m_aDefaultExt = ext; }
    const String& GetDefaultExt() const { return m_aDefaultExt; }

    // The implementation with the controls.
    ImpPathDialog* GetImpl() const { return m_aImpl.GetDialog(); }

protected:
    ImpDqFileDlg m_aImpl;

private:
    Link m_aOKHdl;
    String m_aDefaultExt;
};
