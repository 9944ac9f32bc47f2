/*
 * Builds a printer's setup block in layers: the PPD's values, then the defaults group, then the
 * printer's own group, each overwriting what the one before it set. A fixed part and a PPDContext
 * collect the settings side by side and are packed into one heap block at the end. Reads go
 * through the profile's selected group, so each group is selected before it is read.
 */
#include "platform/printer/PrinterExport.hpp"

#include "platform/printer/PPDContext.hpp"
#include "platform/printer/PPDParser.hpp"
#include "platform/printer/SetupSection.hpp"
#include "platform/printer/XpDefaults.hpp"

#include <memory>

namespace {

// Selects a group for the life of the object and then the one selected
// before.
class GroupSelection {
public:
    GroupSelection(Config& profile, const String& group) : m_profile(profile), m_previous(profile.GetGroup()) {
        m_profile.SetGroup(group);
    }
    ~GroupSelection() { m_profile.SetGroup(m_previous); }
    GroupSelection(const GroupSelection&) = delete;
    GroupSelection& operator=(const GroupSelection&) = delete;
    void select(const String& group) { m_profile.SetGroup(group); }

private:
    Config& m_profile;
    String m_previous;
};

}  // namespace

String qem_PrinterExport::getSetupGroup(const String& driver, const String& port) {
    return driver + ",PostScript," + port;
}

XQemPrinterSetup* qem_PrinterExport::createSetupFromPrinterName(const String& name) {
    XpDefaults& profile = *XpDefaults::getXpDefaults();
    GroupSelection selection(profile, "devices");
    // An empty entry reads as no printer, as everywhere in the registry.
    const String entry = name.IsEmpty() ? String() : profile.ReadKey(name);
    if (entry.IsEmpty())
        return nullptr;
    // An entry "LASER x,queue1" gives driver "LASER" and port "queue1".
    const String driver = entry.GetToken(0, ',').GetToken(0, ' ');
    const String port = entry.GetToken(1, ',');

    XQemPrinterSetup fixed{};
    XQemSetName(fixed.aPPDName, sizeof fixed.aPPDName, driver);
    XQemSetName(fixed.aPortName, sizeof fixed.aPortName, port);
    const PPDParser* parser = driver.IsEmpty() ? nullptr : PPDParser::getParser(driver);
    setupsection::fillFromPPD(fixed, parser);

    PPDContext context(parser);
    selection.select(setupsection::DefaultsGroup);
    bool slotGiven = setupsection::readGroup(profile, fixed, context);
    selection.select(getSetupGroup(driver, port));
    // readGroup stands left of || so that it runs even when the defaults group already gave a
    // slot; swapped, the printer's own settings would be skipped.
    slotGiven = setupsection::readGroup(profile, fixed, context) || slotGiven;
    if (!slotGiven) {
        // Taken after both groups, so a slot chosen through its PPD option key counts; -1 becomes
        // 0.
        int slot = setupsection::inputSlotPosition(context);
        fixed.nInputSlot = static_cast<std::uint16_t>(slot < 0 ? 0 : slot);
    }

    ULONG length = 0;
    std::unique_ptr<char[]> data(context.getStreamableBuffer(length));
    return XQemNewSetup(fixed, data.get(), static_cast<std::uint32_t>(length));
}
