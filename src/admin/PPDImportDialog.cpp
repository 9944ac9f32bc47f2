#include "admin/PPDImportDialog.hpp"

#include "common/MessageBoxes.hpp"
#include "common/PathDialog.hpp"
#include "common/ProgressDialog.hpp"
#include "common/XpResId.hpp"
#include "platform/osl/OSecurity.hpp"
#include "platform/printer/PPDArchive.hpp"
#include "platform/printer/PPDParser.hpp"
#include "platform/printer/XpDefaults.hpp"
#include "platform/toolkit/Application.hpp"
#include "platform/tools/Dir.hpp"
#include "platform/tools/DirEntry.hpp"

#include <initializer_list>
#include <utility>
#include <vector>

namespace {

constexpr std::uint32_t RID_PPD_IMPORT = 1004;
constexpr std::uint32_t STR_LOADING_PPD = 10;
constexpr std::uint32_t STR_NO_DRIVERS = 13;
// "A driver file %s is installed already; replace it?"
constexpr std::uint32_t STR_REPLACE_DRIVER = 1027;
// "These drivers could not be copied: %s"
constexpr std::uint32_t STR_COPY_FAILED = 1028;
// "These compressed drivers are damaged or cut short and were not installed: %s"
constexpr std::uint32_t STR_ARCHIVE_DAMAGED = 1077;

const char* const GROUP_ORVO = "OrvoPrinter";
const char* const KEY_LAST_PPD_PATH = "LastPPDPath";
const char* const DRIVER_DIRECTORY = "ppds";
const char* const DRIVER_EXTENSION = "PPD";

// The last source directory listed, remembered in the shared profile.
String readLastPath() {
    XpDefaults* profile = XpDefaults::getXpDefaults();
    const String group = profile->GetGroup();
    profile->SetGroup(GROUP_ORVO);
    String path = profile->ReadKey(KEY_LAST_PPD_PATH);
    profile->SetGroup(group);
    return path;
}

void writeLastPath(const String& path) {
    XpDefaults* profile = XpDefaults::getXpDefaults();
    if (!XpDefaults::s_bWriteable) return;
    const String group = profile->GetGroup();
    profile->SetGroup(GROUP_ORVO);
    profile->WriteKey(KEY_LAST_PPD_PATH, path);
    profile->SetGroup(group);
}

// Where a first run starts looking: the directory where the system keeps its
// PPD files, else the user's home directory, else the current directory.
String firstSourceDirectory() {
    for (const char* system : {"/usr/share/ppd", "/usr/share/cups/model"})
        if (DirEntry(String(system)).IsDirectory()) return String(system);
    String home;
    if (OSecurity().getHomeDir(home) && DirEntry(home).IsDirectory()) return home;
    return DirEntry::CurrentDir().Abs().GetFull();
}

// The top-level window of the window that has the focus, else fallback.
Window* focusWindow(Window* fallback) {
    for (Window* w : Application::GetWindows())
        if (w->HasFocus()) return w->GetTopWindow();
    return fallback;
}

bool isDriverExtension(const String& extension) {
    return extension.EqualsIgnoreCase("PS") || extension.EqualsIgnoreCase("PPD");
}

// A PPD file the import lists: "x.ppd" or "x.ps", or one of them compressed
// ("x.ppd.gz"), letter case aside.
bool isDriverFile(const DirEntry& file) {
    if (ppd::isCompressed(file.GetFull().view())) return isDriverExtension(DirEntry(file.GetBase()).GetExtension());
    return isDriverExtension(file.GetExtension());
}

// The list of files a message names, each on a line of its own.
String fileLines(const std::vector<String>& files) {
    String list;
    for (const String& f : files) list += "\n" + f;
    return list;
}

// Disables the given windows for its lifetime and gives each back the
// state it had.
class DisabledWhile {
public:
    explicit DisabledWhile(std::initializer_list<Window*> windows) {
        for (Window* w : windows) {
            m_saved.emplace_back(w, w->IsEnabled());
            w->Disable();
        }
    }
    ~DisabledWhile() {
        for (auto& [w, enabled] : m_saved) w->Enable(enabled);
    }
    DisabledWhile(const DisabledWhile&) = delete;
    DisabledWhile& operator=(const DisabledWhile&) = delete;

private:
    std::vector<std::pair<Window*, bool>> m_saved;  // windows not owned
};

}  // namespace

PPDImportDialog::PPDImportDialog(Window* parent, const String& configDirectory)
    : ModalDialog(parent, XpResId(RID_PPD_IMPORT)),
      m_aConfigDirectory(configDirectory),
      m_aOKBtn(this, XpResId(1)),
      m_aCancelBtn(this, XpResId(2)),
      m_aPathTxt(this, XpResId(9)),
      m_aPathBox(this, XpResId(6)),
      m_aSearchBtn(this, XpResId(3)),
      m_aDriverTxt(this, XpResId(4)),
      m_aDriverLB(this, XpResId(5)),
      m_aPathGroup(this, XpResId(7)),
      m_aDriverGroup(this, XpResId(8)),
      m_aFilterTxt(this, XpResId(11)),
      m_aFilter(this, XpResId(12)),
      m_aLoadingPPD(XpResString(STR_LOADING_PPD)),
      m_aNoDrivers(XpResString(STR_NO_DRIVERS)) {
    FreeResource();

    String okText = Application::GetStandardText(StandardButton::OK);
    okText.EraseAllChars('~');
    String instructions = m_aDriverTxt.GetText();
    instructions.SearchAndReplace("%s", okText);
    m_aDriverTxt.SetText(instructions);
    m_aInstructions = instructions;

    m_aOKBtn.SetClickHdl(LINK(this, PPDImportDialog, ClickBtnHdl));
    m_aCancelBtn.SetClickHdl(LINK(this, PPDImportDialog, ClickBtnHdl));
    m_aSearchBtn.SetClickHdl(LINK(this, PPDImportDialog, ClickBtnHdl));
    m_aPathBox.SetSelectHdl(LINK(this, PPDImportDialog, SelectHdl));
    m_aFilter.SetModifyHdl(LINK(this, PPDImportDialog, FilterHdl));
    // The keys go from the source directory down to the drivers and on to
    // the buttons, as the dialog reads; it opens on the filter, where a
    // person looks for a driver among many.
    SetTabOrder({&m_aPathBox, &m_aSearchBtn, &m_aFilter, &m_aDriverLB, &m_aOKBtn, &m_aCancelBtn});
    m_aFilter.GrabFocus();

    String last = readLastPath();
    if (last.IsEmpty()) last = firstSourceDirectory();
    m_aPathBox.InsertEntry(last);
    m_aPathBox.SelectEntryPos(0);
    Import(last);
}

PPDImportDialog::~PPDImportDialog() { ClearDriverList(); }

void PPDImportDialog::ClearDriverList() {
    m_aDrivers.Clear();
    m_aDriverPaths.clear();
}

bool PPDImportDialog::Close() {
    if (m_bListing) return false;
    return ModalDialog::Close();
}

void PPDImportDialog::Import(const String& path) {
    if (m_bListing) return;
    m_bListing = true;
    const DisabledWhile blocked{&m_aOKBtn, &m_aCancelBtn, &m_aPathBox, &m_aSearchBtn, &m_aDriverLB};
    if (m_aPathBox.GetEntryPos(path) == LISTBOX_ENTRY_NOTFOUND) m_aPathBox.InsertEntry(path);
    m_aPathBox.SelectEntry(path);
    writeLastPath(path);
    ClearDriverList();

    const DirEntry source = DirEntry(path).Abs();
    const Dir files(source);

    ProgressDialog progress(focusWindow(this), true, 0, 100);
    progress.startOperation(m_aLoadingPPD);
    // One step per file, so that any number of files fits the bar.
    progress.setRange(0, static_cast<int>(files.Count()));
    for (std::size_t i = 0; i < files.Count(); ++i) {
        // Cancel stops the listing; what was found so far stays listed.
        if (progress.isCancelled()) break;
        const DirEntry& file = files[i];
        if (!isDriverFile(file)) continue;
        progress.setValue(static_cast<int>(i));
        progress.setFilename(file.GetName());
        const String printerName = PPDParser::getPPDPrinterName(file.GetFull());
        if (printerName.IsEmpty()) continue;
        m_aDriverPaths.push_back(std::make_unique<String>(file.GetFull()));
        m_aDrivers.Append(printerName, m_aDriverPaths.back().get());
    }
    // A directory without drivers says so rather than showing an empty list.
    m_aDriverTxt.SetText(m_aDrivers.Count() == 0 ? m_aNoDrivers : m_aInstructions);
    m_bListing = false;
}

String PPDImportDialog::DriverFileName(const DirEntry& source) {
    // A driver's base name is read back from the catalogue as the first
    // blank-separated word before the first comma, so blanks and commas in a
    // source file's name become underscores: the driver stays catalogued
    // under the name it arrived with, and never stands for another driver.
    // Control characters (a newline, a tab) become underscores too, since
    // the profile cannot hold them and the driver would never be listed.
    // A compressed driver is named after the file it holds ("x.ppd.gz" as "x").
    String base = ppd::isCompressed(source.GetFull().view()) ? DirEntry(source.GetBase()).GetBase() : source.GetBase();
    for (char& c : base.str()) {
        if (c == ' ' || c == ',' || String::IsControlChar(c)) c = '_';
    }
    return base + "." + DRIVER_EXTENSION;
}

PPDImportDialog::CopyFaults PPDImportDialog::CopySelectedDrivers() {
    CopyFaults faults;
    DirEntry targetDir(m_aConfigDirectory);
    targetDir += DRIVER_DIRECTORY;
    for (std::uint16_t i = 0; i < m_aDriverLB.GetSelectEntryCount(); ++i) {
        const auto* sourcePath =
            static_cast<const String*>(m_aDriverLB.GetEntryData(m_aDriverLB.GetSelectEntryPos(i)));
        if (!sourcePath) continue;
        const DirEntry source(*sourcePath);
        DirEntry target = targetDir + DriverFileName(source);
        // Importing a driver from the driver directory onto itself.
        if (target.Abs() == source.Abs()) continue;
        if (target.Exists()) {
            if (AskYesNo(this, MessageText(STR_REPLACE_DRIVER, {target.GetFull()}), MessageTitle::Confirm, RET_NO) !=
                RET_YES)
                continue;
        }
        // Both write a temporary sibling and rename it into place, so a
        // failure leaves no partial file and any installed driver as it was;
        // a compressed driver is renamed into place only once its whole
        // archive has been inflated and checked.
        if (!ppd::isCompressed(source.GetFull().view())) {
            if (source.CopyTo(target) != 0) faults.failed.push_back(source.GetFull());
            continue;
        }
        std::string why;
        const int rc = ppd::inflateFile(source.GetFull().str(), target, why);
        if (rc == ppd::kDamagedArchive)
            faults.damaged.push_back(source.GetFull());
        else if (rc != 0)
            faults.failed.push_back(source.GetFull());
    }
    return faults;
}

IMPL_LINK(PPDImportDialog, ClickBtnHdl, PushButton*, pButton) {
    if (pButton == &m_aCancelBtn) {
        EndDialog(RET_CANCEL);
    } else if (pButton == &m_aOKBtn) {
        const CopyFaults faults = CopySelectedDrivers();
        if (!faults.failed.empty())
            ShowErrorBox(this, MessageText(STR_COPY_FAILED, {fileLines(faults.failed)}), MessageTitle::Error);
        if (!faults.damaged.empty())
            ShowErrorBox(this, MessageText(STR_ARCHIVE_DAMAGED, {fileLines(faults.damaged)}), MessageTitle::Error);
        EndDialog(RET_OK);
    } else if (pButton == &m_aSearchBtn) {
        PathDialog chooser(this);
        // Open the chooser where the drivers are listed from now.
        const String current = m_aPathBox.GetSelectEntry();
        if (!current.IsEmpty() && DirEntry(current).IsDirectory()) chooser.SetPath(current);
        // Cancel in the chooser keeps the listing and the remembered
        // directory as they are; only a confirmed directory is listed.
        if (chooser.Execute() == RET_OK) Import(chooser.GetPath());
    }
    return 0;
}

IMPL_LINK(PPDImportDialog, FilterHdl, Edit*, pEdit) {
    m_aDrivers.SetFilter(pEdit->GetText());
    return 0;
}

IMPL_LINK(PPDImportDialog, SelectHdl, ListBox*, pBox) {
    if (pBox == &m_aPathBox) {
        const String path = m_aPathBox.GetSelectEntry();
        if (!path.IsEmpty()) Import(path);
    }
    return 0;
}
