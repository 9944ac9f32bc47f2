/*
 * Moves the queue discovery settings between the shared profile and the dialog's controls. The
 * constructor builds the controls from the dialog resource, fills them from the profile and
 * connects the OK button; the click handler writes the fields back and ends the dialog. Edits stay
 * in the controls until then, so closing the dialog in another way stores nothing here.
 */
#include "queues/AdvancedDialog.hpp"

#include "common/XpResId.hpp"
#include "platform/printer/XpDefaults.hpp"
#include "queues/QueueDiscovery.hpp"

namespace {

// These ids must agree with the dialog resource, because each control is looked up by its number.
enum : std::uint32_t {
    DLG_ADVANCED = 1048,
    CTL_QUEUECOMMAND = 5, CTL_QUEUECOMMAND_TEXT = 6,
    CTL_PRINTCOMMAND = 3, CTL_PRINTCOMMAND_TEXT = 4,
    CTL_FORETOKEN = 7, CTL_FORETOKEN_TEXT = 8,
    CTL_FORECOUNT = 9, CTL_FORECOUNT_TEXT = 10,
    CTL_AFTTOKEN = 11, CTL_AFTTOKEN_TEXT = 12,
    CTL_GROUP = 13, CTL_OVERRIDE = 14,
    CTL_OK = 2, CTL_CANCEL = 1
};

// The stored form of a token: "<", the token, ">". Whatever "<" and ">"
// the field already has around it is taken off first, so the stored form
// never grows.
String wrapToken(const String& field) {
    // Typing either ": " or "<: >" therefore stores "<: >", and the brackets keep the token's
    // outer blanks visible.
    return "<" + QueueDiscovery::UnwrapToken(field) + ">";
}

}  // namespace

AdvancedDialog::AdvancedDialog(Window* parent)
    : ModalDialog(parent, XpResId(DLG_ADVANCED)),
      m_aQueueCommandEdit(this, XpResId(CTL_QUEUECOMMAND)),
      m_aQueueCommandText(this, XpResId(CTL_QUEUECOMMAND_TEXT)),
      m_aPrintCommandEdit(this, XpResId(CTL_PRINTCOMMAND)),
      m_aPrintCommandText(this, XpResId(CTL_PRINTCOMMAND_TEXT)),
      m_aForeTokenEdit(this, XpResId(CTL_FORETOKEN)),
      m_aForeTokenText(this, XpResId(CTL_FORETOKEN_TEXT)),
      m_aForeCountField(this, XpResId(CTL_FORECOUNT)),
      m_aForeCountText(this, XpResId(CTL_FORECOUNT_TEXT)),
      m_aAftTokenEdit(this, XpResId(CTL_AFTTOKEN)),
      m_aAftTokenText(this, XpResId(CTL_AFTTOKEN_TEXT)),
      m_aTokenGroup(this, XpResId(CTL_GROUP)),
      m_aOverrideBox(this, XpResId(CTL_OVERRIDE)),
      m_aOKButton(this, XpResId(CTL_OK)),
      m_aCancelButton(this, XpResId(CTL_CANCEL)) {
    // Stands after the member initialisers because the controls are still being created from the
    // dialog's resource there.
    FreeResource();

    Config& profile = *XpDefaults::getXpDefaults();
    // ReadKey names no group, so the group has to be selected before the first read. The second
    // argument of each read is the value shown when the key is not stored.
    profile.SetGroup(QueueDiscovery::SettingsGroup);
    m_aPrintCommandEdit.SetText(profile.ReadKey("PrintCommand", "lp -d (PRINTER)"));
    m_aQueueCommandEdit.SetText(profile.ReadKey("PrinterQueueCommand", "lpstat -v"));
    m_aForeTokenEdit.SetText(profile.ReadKey("PrinterQueueForeToken", "< >"));
    m_aForeCountField.SetText(profile.ReadKey("PrinterQueueForeTokenCount", "2"));
    m_aAftTokenEdit.SetText(profile.ReadKey("PrinterQueueAftToken", "<: >"));
    m_aOverrideBox.Check(QueueDiscovery::IsOverrideSet(profile));

    m_aOKButton.SetClickHdl(LINK(this, AdvancedDialog, ClickBtnHdl));
}

AdvancedDialog::~AdvancedDialog() = default;

IMPL_LINK(AdvancedDialog, ClickBtnHdl, Button*, pButton) {
    Config& profile = *XpDefaults::getXpDefaults();
    // Selects the group again: the profile is shared, and other code may have chosen another group
    // while the dialog was open, as FaxQueue::Register does with "ports".
    profile.SetGroup(QueueDiscovery::SettingsGroup);
    profile.WriteKey("PrintCommand", m_aPrintCommandEdit.GetText());
    profile.WriteKey("PrinterQueueCommand", m_aQueueCommandEdit.GetText());
    profile.WriteKey("PrinterQueueForeToken", wrapToken(m_aForeTokenEdit.GetText()));
    profile.WriteKey("PrinterQueueForeTokenCount", m_aForeCountField.GetText());
    profile.WriteKey("PrinterQueueAftToken", wrapToken(m_aAftTokenEdit.GetText()));
    profile.WriteKey("OverrideNormalProcedure", m_aOverrideBox.IsChecked() ? "TRUE" : "FALSE");
    EndDialog(0);
    return 0;
}
