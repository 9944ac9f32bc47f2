#include "admin/XpDialog.hpp"

#include "admin/PPDImportDialog.hpp"
#include "admin/ProfileProblems.hpp"
#include "admin/TestPageJob.hpp"
#include "common/AreYouSure.hpp"
#include "common/MessageBoxes.hpp"
#include "common/XpResId.hpp"
#include "fonts/XpdFontManager.hpp"
#include "platform/printer/Printer.hpp"
#include "platform/printer/XpDefaults.hpp"
#include "platform/toolkit/Application.hpp"
#include "queues/AdvancedDialog.hpp"
#include "platform/toolkit/FixedText.hpp"
#include "registry/DefaultsFetch.hpp"
#include "registry/InstallationCheck.hpp"
#include "registry/ProfileRelease.hpp"
#include "registry/RegistryTexts.hpp"

#include <cstdlib>

namespace {

// Texts of the dialog itself.
constexpr std::uint32_t TEXT_SEPARATOR = 15;       // between a printer's name and its port
constexpr std::uint32_t TEXT_FETCH_MERGE = 1031;   // fetch caption while the private copy is used
constexpr std::uint32_t TEXT_PROFILE_LABEL = 1051; // before the profile's path
constexpr std::uint32_t TEXT_READ_ONLY = 1052;     // after it, when it cannot be written


String ConfigDirectory() {
    const char* pPath = std::getenv("XPPATH");
    return String(pPath ? pPath : "");
}

}  // namespace

XpDialog* XpDialog::Create(Window* pParent, bool bAdvanced) { return new XpDialog(pParent, bAdvanced); }

XpDialog::XpDialog(Window* pParent, bool bAdvanced)
    : ModalDialog(pParent, XpResId(1000)),
      DialogRegistryOwner(this),
      m_aSeparator(XpResString(TEXT_SEPARATOR)),
      m_aPrinterList(this, XpResId(5)),
      m_aDefPrinterBtn(this, XpResId(2)),
      m_aDriverList(this, XpResId(6)),
      m_aAddBtn(this, XpResId(12)),
      m_aImportBtn(this, XpResId(25)),
      m_aRemDriverBtn(this, XpResId(26)),
      m_aConnectBtn(this, XpResId(4)),
      m_aConfigureBtn(this, XpResId(16)),
      m_aRemPrinterBtn(this, XpResId(3)),
      m_aRenameBtn(this, XpResId(17)),
      m_aTestPageBtn(this, XpResId(20)),
      m_aPrinterGroup(this, XpResId(7)),
      m_aDriverGroup(this, XpResId(11)),
      m_aDefaultGroup(this, XpResId(10)),
      m_aDefPrinterText(this, XpResId(8)),
      m_aDefPortText(this, XpResId(9)),
      m_aProfileText(this, XpResId(14)),
      m_aFontManageBtn(this, XpResId(23)),
      m_aFontUpdateBtn(this, XpResId(22)),
      m_aFetchBtn(this, XpResId(21)),
      m_aAdvancedBtn(this, XpResId(24)),
      m_aCancelBtn(this, XpResId(1)),
      m_aDriverFilterTxt(this, XpResId(27)),
      m_aDriverFilter(this, XpResId(28)),
      m_aPrinterBtnGroup(this, XpResId(29)),
      m_aFontGroup(this, XpResId(30)),
      m_aConfigGroup(this, XpResId(31)) {
    FreeResource();
    m_aFetchCaption = m_aFetchBtn.GetText();
    // The installation check's warning is an error box without a parent.
    setInstallationCheckReporter(&ShowInstallationError);
    if (bAdvanced) {
        m_aAdvancedBtn.Show();
    } else {
        // The configuration frame ends below the fetch button, with the
        // room it leaves below the advanced button.
        const long nTop = m_aConfigGroup.GetPosPixel().Y;
        const long nBelow = nTop + m_aConfigGroup.GetSizePixel().Height -
                            (m_aAdvancedBtn.GetPosPixel().Y + m_aAdvancedBtn.GetSizePixel().Height);
        const long nFetchBottom = m_aFetchBtn.GetPosPixel().Y + m_aFetchBtn.GetSizePixel().Height;
        m_aConfigGroup.SetSizePixel(Size(m_aConfigGroup.GetSizePixel().Width, nFetchBottom + nBelow - nTop));
    }
    // The keys go through the dialog as it reads: the printers and their
    // buttons, the default printer, the drivers and theirs, then the rest.
    SetTabOrder({&m_aPrinterList, &m_aConnectBtn, &m_aConfigureBtn, &m_aRemPrinterBtn, &m_aRenameBtn,
                 &m_aTestPageBtn, &m_aDefPrinterBtn, &m_aDriverFilter, &m_aDriverList, &m_aAddBtn, &m_aImportBtn,
                 &m_aRemDriverBtn, &m_aFontManageBtn, &m_aFontUpdateBtn, &m_aFetchBtn, &m_aAdvancedBtn,
                 &m_aCancelBtn});
    Init();
}

XpDialog::~XpDialog() {
    // Writes every edit made since the profile was last written; a write
    // that fails is shown.
    ReleaseProfileShowingFailure();
    // A job still running is waited for; its end is not reported.
    delete m_pPrinter;
    setInstallationCheckReporter({});
}

void XpDialog::Init() {
    m_aRegistry.LoadDefaultPrinter();
    RemoveRedundancies(true);
    UpdateDefText();
    UpdateDevice();
    // Reading every driver file can take a while.
    Application::EnterWait();
    UpdateOtherDevices();
    Application::LeaveWait();

    m_aRemPrinterBtn.Disable();

    // The label names the file in use already while the error is shown.
    const String aProfile = XpDefaults::getProfileName();
    m_aProfileText.SetText(XpResString(TEXT_PROFILE_LABEL) + aProfile);
    const bool bWriteable = ShowProfileProblems();
    if (!bWriteable) m_aProfileText.SetText(m_aProfileText.GetText() + " " + XpResString(TEXT_READ_ONLY));

    m_aDriverList.Enable(bWriteable);
    m_aDefPrinterBtn.Enable(bWriteable);
    m_aConnectBtn.Enable(bWriteable);
    m_aRenameBtn.Enable(bWriteable);
    m_aConfigureBtn.Enable(bWriteable);
    m_aAdvancedBtn.Enable(bWriteable);
    m_aAddBtn.Enable(bWriteable && m_aDriverList.GetSelectEntryCount() > 0);
    const bool bInstalled = isXPPATH(false);
    m_aFontManageBtn.Enable(bInstalled);
    m_aFontUpdateBtn.Enable(bInstalled);

    m_aPrinterList.SetSelectHdl(LINK(this, XpDialog, SelectHdl));
    m_aPrinterList.SetDoubleClickHdl(LINK(this, XpDialog, DoubleClickHdl));
    m_aDriverList.SetSelectHdl(LINK(this, XpDialog, SelectHdl));
    m_aDriverList.SetDoubleClickHdl(LINK(this, XpDialog, DoubleClickHdl));
    m_aDriverFilter.SetModifyHdl(LINK(this, XpDialog, FilterHdl));
    for (PushButton* pButton : {&m_aDefPrinterBtn, &m_aAddBtn, &m_aImportBtn, &m_aRemDriverBtn, &m_aConnectBtn,
                                &m_aConfigureBtn, &m_aRemPrinterBtn, &m_aRenameBtn, &m_aTestPageBtn,
                                &m_aFontManageBtn, &m_aFontUpdateBtn, &m_aFetchBtn, &m_aAdvancedBtn})
        pButton->SetClickHdl(LINK(this, XpDialog, ClickBtnHdl));

    // With the private copy in use the fetch button merges the
    // installation's defaults into it instead of making a copy.
    m_aFetchBtn.SetText(XpDefaults::s_bPrivate ? XpResString(TEXT_FETCH_MERGE) : m_aFetchCaption);
    UpdateButtonStates();
}

void XpDialog::UpdateButtonStates() {
    const bool bWriteable = XpDefaults::s_bWriteable;
    const bool bPrinter = m_aPrinterList.GetSelectEntryCount() > 0;
    // The default printer's line can never be removed.
    const String aPrefix = m_aRegistry.GetDefaultName() + m_aSeparator;
    const bool bDefault = bPrinter && m_aPrinterList.GetSelectEntry().Compare(aPrefix, aPrefix.Len()) == 0;
    m_aRemPrinterBtn.Enable(bWriteable && bPrinter && !bDefault);
    // The default printer's line is shown in bold, its text unchanged.
    for (std::uint16_t n = 0; n < m_aPrinterList.GetEntryCount(); ++n)
        m_aPrinterList.SetEntryEmphasis(n, m_aPrinterList.GetEntry(n).Compare(aPrefix, aPrefix.Len()) == 0);
    for (PushButton* pButton : {&m_aDefPrinterBtn, &m_aConnectBtn, &m_aRenameBtn, &m_aConfigureBtn})
        pButton->Enable(bWriteable && bPrinter);
    // One test page at a time.
    m_aTestPageBtn.Enable(bPrinter && !m_pPrinter);
    // The last driver can never be removed.
    const bool bDriver = m_aDriverList.GetSelectEntryCount() > 0;
    m_aAddBtn.Enable(bWriteable && bDriver);
    m_aRemDriverBtn.Enable(bWriteable && bDriver && m_aDriverView.Count() > 1);
}

long XpDialog::PreNotify(NotifyEvent& rEvent) {
    if (rEvent.GetType() == NotifyType::KeyInput && rEvent.GetKeyEvent() &&
        ListKey(rEvent.GetWindow(), rEvent.GetKeyEvent()->GetCode()))
        return 1;
    return ModalDialog::PreNotify(rEvent);
}

bool XpDialog::ListKey(const Window* pList, std::uint16_t nCode) {
    ListBox* pBox = pList == &m_aPrinterList ? &m_aPrinterList : pList == &m_aDriverList ? &m_aDriverList : nullptr;
    if (!pBox || !pBox->IsEnabled()) return false;
    PushButton* pButton = nullptr;
    if (nCode == KEY_RETURN) {
        DoubleClickHdl(pBox);
        return true;
    }
    if (nCode == KEY_DELETE)
        pButton = pBox == &m_aPrinterList ? &m_aRemPrinterBtn : &m_aRemDriverBtn;
    else if (nCode == KEY_F2 && pBox == &m_aPrinterList)
        pButton = &m_aRenameBtn;
    if (!pButton) return false;
    // The key does what its button does, and nothing where the button would not.
    if (pButton->IsEnabled()) ClickBtnHdl(pButton);
    return true;
}

IMPL_LINK(XpDialog, ClickBtnHdl, PushButton*, pButton) {
    if (pButton == &m_aDefPrinterBtn) {
        UpdateDefPrt();
    } else if (pButton == &m_aAddBtn) {
        AddDevice();
    } else if (pButton == &m_aRemPrinterBtn) {
        if (Confirm(RegistryText::RemovePrinter))
            RemDevice();
    } else if (pButton == &m_aConnectBtn) {
        ConnectDevice();
    } else if (pButton == &m_aConfigureBtn) {
        ConfigureDevice();
    } else if (pButton == &m_aRenameBtn) {
        RenameDevice();
    } else if (pButton == &m_aTestPageBtn) {
        PrintTestPage();
    } else if (pButton == &m_aFetchBtn) {
        FetchXpDefaults();
    } else if (pButton == &m_aFontUpdateBtn) {
        if (isXPPATH(true))
            RunFontManager(true);
    } else if (pButton == &m_aFontManageBtn) {
        if (isXPPATH(true))
            RunFontManager(false);
    } else if (pButton == &m_aAdvancedBtn) {
        RunQueueSettings();
    } else if (pButton == &m_aImportBtn) {
        InstallNewPPD();
    } else if (pButton == &m_aRemDriverBtn) {
        RemOtherDevice();
    }
    UpdateButtonStates();
    return 0;
}

IMPL_LINK(XpDialog, SelectHdl, ListBox*, pBox) {
    // A profile that cannot be written keeps the editing buttons off: they
    // would do nothing (after asking).
    UpdateButtonStates();
    return 0;
}

IMPL_LINK(XpDialog, DoubleClickHdl, ListBox*, pBox) {
    if (pBox == &m_aPrinterList)
        UpdateDefPrt();
    else if (pBox == &m_aDriverList)
        AddDevice();
    UpdateButtonStates();
    return 0;
}

IMPL_LINK(XpDialog, FilterHdl, Edit*, pEdit) {
    m_aDriverEntries.SetFilter(pEdit->GetText());
    UpdateButtonStates();
    return 0;
}

IMPL_LINK(XpDialog, EndPrintHdl, void*, pArg) {
    if (!m_pPrinter || pArg != m_pPrinter) return 0;
    testpage::ReportEnd(this, *m_pPrinter);
    delete m_pPrinter;
    m_pPrinter = nullptr;
    UpdateButtonStates();
    return 0;
}

void XpDialog::FetchXpDefaults() {
    DefaultsFetch aFetch(*this, m_aRegistry);
    if (aFetch.Run())
        Init();
}

void XpDialog::PrintTestPage() {
    if (m_pPrinter) return;  // one job at a time
    const String aName = m_aRegistry.SelectedPrinterName();
    if (aName.IsEmpty()) return;
    m_pPrinter = testpage::StartJob(this, aName, LINK(this, XpDialog, EndPrintHdl)).release();
}

void XpDialog::InstallNewPPD() {
    if (RunPPDImport(ConfigDirectory()) != 0) {
        Application::EnterWait();
        UpdateOtherDevices();
        Application::LeaveWait();
    }
}

void XpDialog::RunQueueSettings() {
    AdvancedDialog aDialog(this);
    aDialog.Execute();
}

short XpDialog::RunPPDImport(const String& rConfigDirectory) {
    PPDImportDialog aDialog(this, rConfigDirectory);
    return aDialog.Execute();
}

void XpDialog::RunFontManager(bool update) {
    // The manager writes psstd.fonts when it is destroyed, at the end of
    // this block.
    XpdFontManager manager(this);
    if (update)
        manager.Update();
    else
        manager.Manage();
}
