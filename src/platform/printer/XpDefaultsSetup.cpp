// XpDefaults::writeSetupSection: the job settings of a setup block stored
// in a printer's setup group (the keys are listed in SetupSection.hpp).
#include "platform/printer/PPDContext.hpp"
#include "platform/printer/PPDParser.hpp"
#include "platform/printer/SetupSection.hpp"
#include "platform/printer/XpDefaults.hpp"

#include <cstring>

bool XpDefaults::writeSetupSection(const XQemPrinterSetup* setup, const String& group) {
    if (!setup || group.IsEmpty())
        return false;
    const String driver = XQemGetDriverName(*setup);
    PPDContext context(driver.IsEmpty() ? nullptr : PPDParser::getParser(driver));
    if (setup->nDataLength)
        context.rebuildFromStreamBuffer(XQemGetSetupData(setup), setup->nDataLength);
    const String previous = GetGroup();
    SetGroup(group);
    bool ok = setupsection::writeGroup(*this, *setup, context);
    SetGroup(previous);
    return ok;
}
