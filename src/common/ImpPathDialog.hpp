#pragma once

#include "common/KbdListBox.hpp"
#include "platform/toolkit/Application.hpp"
#include "platform/toolkit/Button.hpp"
#include "platform/toolkit/Edit.hpp"
#include "platform/toolkit/FixedText.hpp"
#include "platform/toolkit/Link.hpp"
#include "platform/toolkit/ListBox.hpp"
#include "platform/tools/DirEntry.hpp"
#include "platform/tools/String.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>

class PathDialog;

// The directory chooser's controls and logic, built in code over the
// owning PathDialog: a label, the path field, the directory list, and a
// column of OK, Cancel, new-directory and home buttons.
class ImpPathDialog {
public:
    ImpPathDialog(PathDialog* dialog, std::uint16_t type);
    virtual void UpdateEntries(bool withDirs);
    virtual ~ImpPathDialog();
    ImpPathDialog(const ImpPathDialog&) = delete;
    ImpPathDialog& operator=(const ImpPathDialog&) = delete;

    virtual void SetPath(const String& path);
    virtual void SetPath(const Edit& edit);
    virtual String GetPath() const;
    virtual void PreExecute();
    virtual void PostExecute();

    PathDialog* GetPathDialog() const { return m_pSvPathDialog; }
    Edit* GetEdit() const { return m_pEdit.get(); }
    FixedText* GetDirTitle() const { return m_pDirTitel.get(); }
    KbdListBox* GetDirList() const { return m_pDirList.get(); }
    FixedText* GetDirPath() const { return m_pDirPath.get(); }
    PushButton* GetOKButton() const { return m_pOkBtn.get(); }
    PushButton* GetCancelButton() const { return m_pCancelBtn.get(); }
    PushButton* GetNewDirButton() const { return m_pNewDirBtn.get(); }
    PushButton* GetHomeButton() const { return m_pHomeBtn.get(); }
    // Entries at the top of the directory list that are path levels.
    std::size_t GetDirCount() const { return m_nDirCount; }
    // Children of the dialog that the chooser created itself.
    std::size_t GetOwnChildren() const { return m_nOwnChildren; }

    DECL_LINK(SelectHdl, ListBox*);
    DECL_LINK(DblClickHdl, ListBox*);
    DECL_LINK(ClickHdl, Button*);

protected:
    // Shows the wait pointer while it lives.
    class WaitPointer {
    public:
        WaitPointer() { Application::EnterWait(); }
        ~WaitPointer() { Application::LeaveWait(); }
        WaitPointer(const WaitPointer&) = delete;
        WaitPointer& operator=(const WaitPointer&) = delete;
    };

    // The path itself when it is a directory, else its nearest ancestor
    // that is one (the root at the latest), so that a path missing more
    // than its last level still leads to a directory that can be entered.
    static DirEntry NearestDirectory(DirEntry path);
    // Whether the path may be chosen; asks and informs the user as needed.
    virtual bool IsFileOk(const DirEntry& path);
    // Selects the directory's own entry, scrolls to it and shows its path.
    void UpdateDirs(const DirEntry& dir);
    // The directory standing for the directory list's entry at pos.
    DirEntry DirOfEntry(std::uint16_t pos) const;
    // Enters the directory; on failure shows error 3001 and ends the dialog
    // when the user answers Cancel. Answers whether it was entered.
    bool ChangeDirectory(const DirEntry& dir);
    // Remembers how many children the chooser created.
    void CountOwnChildren();
    // Shows an information box: the text, then the path in brackets.
    void ShowPathInfo(std::uint32_t textId, const DirEntry& path);
    std::uint32_t GetTitleId() const { return m_nTitleId; }

    PathDialog* m_pSvPathDialog;
    std::unique_ptr<Edit> m_pEdit;
    std::unique_ptr<FixedText> m_pDirTitel;
    std::unique_ptr<KbdListBox> m_pDirList;
    std::unique_ptr<FixedText> m_pDirPath;  // the file chooser's path display
    std::unique_ptr<ListBox> m_pDriveList;  // there are no drives here: never made
    std::unique_ptr<PushButton> m_pOkBtn;
    std::unique_ptr<PushButton> m_pCancelBtn;
    std::unique_ptr<PushButton> m_pNewDirBtn;
    std::unique_ptr<PushButton> m_pHomeBtn;
    std::size_t m_nOwnChildren = 0;
    DirEntry m_aPath;
    std::size_t m_nDirCount = 0;
    std::uint32_t m_nTitleId = 0;

private:
    void InitControls();
};
