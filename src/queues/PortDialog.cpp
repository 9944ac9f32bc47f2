/*
 * Lets the user pick, save and remove ports for one printer, working on the shared profile. The
 * constructor brings "ports" up to date before it fills the list and looks up the printer's
 * present port. After that the button handlers call NewPort, DelPort and ConnectPort, which work
 * on the entry field's text and share m_nSelectedPort; OK turns that position back into a name and
 * writes it to "devices". The profile has one selected group at a time, so the right group must be
 * selected before keys are read or written.
 */
#include "queues/PortDialog.hpp"

#include "common/AreYouSure.hpp"
#include "common/MessageBoxes.hpp"
#include "common/XpResId.hpp"
#include "fax/FaxConfDialog.hpp"
#include "platform/printer/XpDefaults.hpp"
#include "platform/toolkit/Application.hpp"
#include "queues/FaxQueue.hpp"
#include "queues/QueueDiscovery.hpp"

namespace {

// Resource numbers of the dialog, its controls and its texts.
enum : std::uint32_t {
    DLG_PORT = 1001,
    CTL_PORTBOX = 3, CTL_PORTTEXT = 5, CTL_PORTGROUP = 14,
    CTL_NEW = 12, CTL_DEL = 13, CTL_FAX = 15,
    CTL_PRINTERTEXT = 2, CTL_CONNECTTEXT = 1, CTL_PRINTERGROUP = 10,
    CTL_CANCEL = 11, CTL_OK = 4,
    STR_CHANGE_PORT = 1049, STR_NEW_PORT = 1050,
    STR_FAX_FIXED = 1204, STR_DEFAULT_FIXED = 1010, STR_CONNECTED_FIXED = 1011,
    STR_PORT_IN_USE = 1007, STR_CONFIRM_REMOVE = 1061, STR_EQUIVALENT = 1006,
    STR_BAD_PORT_NAME = 1210
};

constexpr const char* DevicesGroup = "devices";
constexpr const char* PortsGroup = "ports";
constexpr const char* DefaultQueue = "default_queue";

// The text before the first "=" (all of it when there is none).
String namePart(const String& line) {
    std::size_t eq = line.Search('=');
    return eq == String::NotFound ? line : line.Copy(0, eq);
}

String trimmedName(const String& line) {
    String name = namePart(line);
    name.EraseLeadingAndTrailingChars(' ');
    return name;
}

// Position of the last key of "ports" equal to name, if any.
bool lastPortIndex(Config& profile, const String& name, std::uint16_t& index) {
    // This group stays selected on return, and DelPort relies on that. When no key matches, index
    // keeps the value it had.
    profile.SetGroup(PortsGroup);
    bool found = false;
    for (std::uint16_t i = 0, n = profile.GetKeyCount(); i < n; ++i) {
        if (profile.GetKeyName(i) == name) {
            index = i;
            found = true;
        }
    }
    return found;
}

}  // namespace

PortDialog::PortDialog(Window* parent, String& printerName)
    : ModalDialog(parent, XpResId(DLG_PORT)),
      m_aPrinterName(printerName),
      m_nSelectedPort(0),
      m_aPortBox(this, XpResId(CTL_PORTBOX)),
      m_aPortText(this, XpResId(CTL_PORTTEXT)),
      m_aPortGroup(this, XpResId(CTL_PORTGROUP)),
      m_aNewButton(this, XpResId(CTL_NEW)),
      m_aDelButton(this, XpResId(CTL_DEL)),
      m_aFaxButton(this, XpResId(CTL_FAX)),
      m_aPrinterText(this, XpResId(CTL_PRINTERTEXT)),
      m_aConnectText(this, XpResId(CTL_CONNECTTEXT)),
      m_aPrinterGroup(this, XpResId(CTL_PRINTERGROUP)),
      m_aCancelButton(this, XpResId(CTL_CANCEL)),
      m_aOKButton(this, XpResId(CTL_OK)) {
    FreeResource();

    // Must come before FillPortList, as must RegisterFaxQueue: both can add keys to "ports", and
    // the list is a snapshot of that group.
    QuerySystemQueues();
    m_aPrinterText.SetText(m_aPrinterName);

    XpDefaults* profile = XpDefaults::getXpDefaults();
    profile->SetGroup(DevicesGroup);
    // A "devices" value has the form "driver,port", so with "PS,lp1" the token at index 1 is
    // "lp1".
    String connected = profile->ReadKey(m_aPrinterName).GetToken(1, ',');

    RegisterFaxQueue();
    FillPortList(true);

    m_aPortBox.SetDoubleClickHdl(LINK(this, PortDialog, DoubleClickHdl));
    m_aPortBox.SetModifyHdl(LINK(this, PortDialog, ModifyHdl));
    m_aOKButton.SetClickHdl(LINK(this, PortDialog, ClickBtnHdl));
    m_aNewButton.SetClickHdl(LINK(this, PortDialog, ClickBtnHdl));
    m_aDelButton.SetClickHdl(LINK(this, PortDialog, ClickBtnHdl));
    m_aFaxButton.SetClickHdl(LINK(this, PortDialog, ClickBtnHdl));

    // If the printer has no entry or names an unknown port, the position stays 0 and the first
    // port is shown.
    lastPortIndex(*profile, connected, m_nSelectedPort);
    profile->SetGroup(PortsGroup);
    m_aPortBox.SetText(profile->GetKeyName(m_nSelectedPort) + "=" +
                       profile->ReadKey(m_nSelectedPort));

    m_aConnectText.SetText(m_aConnectText.GetText() + connected);

    if (m_aPortBox.GetEntryCount() < 2) m_aDelButton.Disable();
    m_aNewButton.Disable();
}

PortDialog::~PortDialog() = default;

std::vector<QueueDiscovery::Attempt> PortDialog::QuerySystemQueues() {
    QueueDiscovery discovery(*XpDefaults::getXpDefaults());
    discovery.Run();
    return discovery.Attempts();
}

void PortDialog::RegisterFaxQueue() {
    FaxQueue::Register(*XpDefaults::getXpDefaults(), Application::GetAppFileName());
}

void PortDialog::FillPortList(bool showFaxPlaceholder) {
    Config& profile = *XpDefaults::getXpDefaults();
    profile.SetGroup(PortsGroup);
    m_aPortBox.Clear();
    for (std::uint16_t i = 0, n = profile.GetKeyCount(); i < n; ++i) {
        String key = profile.GetKeyName(i);
        if (showFaxPlaceholder && FaxQueue::IsFaxQueueName(key))
            m_aPortBox.InsertEntry(key + "=(FAX)");
        else
            m_aPortBox.InsertEntry(key + "=" + profile.ReadKey(i));
    }
}

// Selects "devices" as a side effect, so a caller that goes on to "ports" must select that group
// after this call.
String PortDialog::PrinterDriver() const {
    Config& profile = *XpDefaults::getXpDefaults();
    profile.SetGroup(DevicesGroup);
    return profile.ReadKey(m_aPrinterName).GetToken(0, ',');
}

void PortDialog::RunFaxSettings() {
    FaxConfDialog dialog(this);
    dialog.Execute();
}

// NewPort and DelPort change the entry field's text or the list without the
// user typing, which does not call ModifyHdl by itself; they call it, so that
// button 12's label and state fit the new text and list (a line just saved
// cannot be saved again unchanged).
void PortDialog::NewPort() {
    String text = m_aPortBox.GetText();
    // Every fax name returns from this block, so the "(FAX)" shown in the list is never written
    // over the real command here.
    if (FaxQueue::IsFaxQueueName(text)) {
        if (text.EqualsIgnoreCase(FaxQueue::ListLine)) return;
        ShowErrorBox(this, STR_FAX_FIXED, MessageTitle::Error);
        m_aPortBox.SetText(FaxQueue::ListLine);
        ModifyHdl(&m_aPortBox);
        return;
    }

    String name, command;
    // Only the first "=" separates: "q=lp -o a=b" gives the name "q" and the command "lp -o a=b".
    // Text without one, such as "lp", serves as both name and command.
    std::size_t eq = text.Search('=');
    if (eq == String::NotFound) {
        name = text;
        command = text;
    } else {
        name = text.Copy(0, eq);
        command = text.Copy(eq + 1);
    }
    name.EraseTrailingChars(' ');

    Config& profile = *XpDefaults::getXpDefaults();
    profile.SetGroup(PortsGroup);
    // A port name that the profile cannot hold as a key (empty, a leading
    // blank, a leading '[', ';' or '#') would be lost without a word.
    if (!profile.WriteKey(name, command)) {
        ShowErrorBox(this, STR_BAD_PORT_NAME, MessageTitle::Error);
        return;
    }

    FillPortList(true);
    if (m_aPortBox.GetEntryCount() > 1) m_aDelButton.Enable();
    ModifyHdl(&m_aPortBox);
}

void PortDialog::DelPort() {
    String name = trimmedName(m_aPortBox.GetText());
    if (name == DefaultQueue) {
        ShowErrorBox(this, STR_DEFAULT_FIXED, MessageTitle::Error);
        return;
    }
    if (FaxQueue::IsFaxQueueName(name)) {
        ShowErrorBox(this, STR_FAX_FIXED, MessageTitle::Error);
        return;
    }

    Config& profile = *XpDefaults::getXpDefaults();
    profile.SetGroup(PortsGroup);
    // m_nSelectedPort has to go on naming an existing key, because OK writes the name found there;
    // so the port it names cannot be removed.
    if (name == profile.GetKeyName(m_nSelectedPort)) {
        ShowErrorBox(this, STR_CONNECTED_FIXED, MessageTitle::Error);
        return;
    }

    profile.SetGroup(DevicesGroup);
    // One question is enough however many printers use the port: the loop stops at the first
    // match, and any answer but OK leaves the port in place.
    for (std::uint16_t i = 0, n = profile.GetKeyCount(); i < n; ++i) {
        String port = profile.ReadKey(i).GetToken(1, ',');
        port.EraseLeadingAndTrailingChars(' ');
        if (port != name) continue;
        if (ShowWarningBox(this, STR_PORT_IN_USE, MessageTitle::Warning, WB_OK_CANCEL | WB_DEF_CANCEL) != RET_OK)
            return;
        break;
    }

    if (!AreYouSure(this, STR_CONFIRM_REMOVE)) return;

    // The selected port is held as a position among the keys: removing a
    // port before it moves it down one, so the index follows it and OK still
    // connects the port it named.
    std::uint16_t removed = 0;
    // The loop above left "devices" selected; lastPortIndex switches back to "ports", which
    // GetKeyName and DeleteKey below need.
    bool exists = lastPortIndex(profile, name, removed);
    String selectedName = profile.GetKeyName(m_nSelectedPort);
    profile.DeleteKey(name);
    // With keys a, b, c and c selected at 2, deleting a makes this lookup give 1. The name had to
    // be read before the deletion, since position 2 no longer names c afterwards.
    if (exists) lastPortIndex(profile, selectedName, m_nSelectedPort);

    FillPortList(false);
    if (m_aPortBox.GetEntryCount() > 0) m_aPortBox.SetText(m_aPortBox.GetEntry(0));
    if (m_aPortBox.GetEntryCount() < 2) {
        m_aPortBox.GrabFocus();
        m_aDelButton.Disable();
    }
    ModifyHdl(&m_aPortBox);
}

// Changes only m_nSelectedPort and the label; the printer's "devices" entry keeps the old
// connection until OK is pressed.
void PortDialog::ConnectPort() {
    String name = namePart(m_aPortBox.GetText());
    name.EraseTrailingChars(' ');
    String candidate = PrinterDriver() + "," + name;

    XpDefaults& profile = *XpDefaults::getXpDefaults();
    String other = profile.checkEquivPrinter(m_aPrinterName, candidate);
    if (!other.IsEmpty()) {
        ShowErrorBox(this, MessageText::Composed(namePart(other) + XpResString(STR_EQUIVALENT), STR_EQUIVALENT),
                     MessageTitle::Error);
        return;
    }

    lastPortIndex(profile, name, m_nSelectedPort);
    String label = m_aConnectText.GetText();
    std::size_t colon = label.Search(':');
    // Cutting at the first colon drops the port shown before, so "To: lp1" becomes "To: lp2"
    // instead of growing with each call.
    if (colon != String::NotFound) label = label.Copy(0, colon);
    m_aConnectText.SetText(label + ": " + name);
}

IMPL_LINK(PortDialog, ClickBtnHdl, Button*, pButton) {
    if (pButton == &m_aNewButton) {
        NewPort();
    } else if (pButton == &m_aDelButton) {
        DelPort();
    } else if (pButton == &m_aFaxButton) {
        RunFaxSettings();
    } else if (pButton == &m_aOKButton) {
        // The order matters: NewPort puts the typed line into "ports", so that ConnectPort can
        // find a new name there and set the position.
        NewPort();
        ConnectPort();
        String driver = PrinterDriver();
        Config& profile = *XpDefaults::getXpDefaults();
        profile.SetGroup(PortsGroup);
        String port = profile.GetKeyName(m_nSelectedPort);
        profile.SetGroup(DevicesGroup);
        profile.WriteKey(m_aPrinterName, driver + "," + port);
        EndDialog(0);
    }
    return 0;
}

// Unlike OK, a double-click neither saves the typed line as a port nor closes the dialog.
IMPL_LINK(PortDialog, DoubleClickHdl, ComboBox*, pBox) {
    ConnectPort();
    return 0;
}

// Compares the text with the list, not with the profile, so after a port change the list must be
// refilled before this is called.
IMPL_LINK(PortDialog, ModifyHdl, Edit*, pEdit) {
    String typedText = m_aPortBox.GetText();
    String typedName = trimmedName(typedText);
    for (std::uint16_t i = 0, n = m_aPortBox.GetEntryCount(); i < n; ++i) {
        String entry = m_aPortBox.GetEntry(i);
        if (trimmedName(entry) != typedName) continue;
        m_aNewButton.SetText(XpResString(STR_CHANGE_PORT));
        // With "a=lp" in the list, typing "a=lp -s" enables the button as a change, while "a=lp"
        // itself disables it.
        m_aNewButton.Enable(entry != typedText);
        return 0;
    }
    m_aNewButton.SetText(XpResString(STR_NEW_PORT));
    // A name that matches no list line counts as new, even an empty one; whether it can be a key
    // is tested only when NewPort writes it.
    m_aNewButton.Enable();
    return 0;
}
