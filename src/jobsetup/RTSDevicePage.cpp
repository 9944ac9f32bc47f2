/*
 * Lets the user choose a PPD key in one list and a value for it in another, beside controls for
 * level, colour, depth and compression. Selecting a key fills the value list; selecting a value
 * writes it to the dialog's shared context and fills the list again from there. The other controls
 * are loaded once from the dialog's setup copy and keep their state until the dialog reads them.
 * List entries carry pointers to the parser's keys and values, which the lists do not own.
 */
#include "jobsetup/RTSDevicePage.hpp"

#include "common/XpResId.hpp"
#include "jobsetup/ConstraintExplanation.hpp"
#include "jobsetup/PPDTexts.hpp"
#include "jobsetup/RTSDialog.hpp"
#include "jobsetup/SetupPage.hpp"

#include <string_view>

namespace {

enum : std::uint32_t {
    PAGE_DEVICE = 4003,
    STR_COLOR = 1, STR_GREY = 2,
    CTL_OPTION_TEXT = 3, CTL_OPTION = 4,
    CTL_VALUE_TEXT = 5, CTL_VALUE = 6,
    CTL_LEVEL_TEXT = 7, CTL_LEVEL = 8,
    CTL_COLOR_TEXT = 9, CTL_COLOR = 10,
    CTL_DEPTH_TEXT = 11, CTL_DEPTH = 12,
    CTL_COMPRESS = 13, CTL_EXPLANATION = 14
};

// The keys the paper page offers, and "PageRegion", which follows
// "PageSize": never listed here.
bool isPaperPageKey(const String& name) {
    for (std::string_view k : {"PageSize", "InputSlot", "PageRegion", "Duplex"})
        if (name.view() == k)
            return true;
    return false;
}

}  // namespace

RTSDevicePage::RTSDevicePage(RTSDialog* dialog)
    : TabPage(&dialog->getTabControl(), XpResId(PAGE_DEVICE)),
      m_pParent(dialog),
      m_aColorText(XpResString(STR_COLOR)),
      m_aGreyText(XpResString(STR_GREY)),
      m_aOptionText(this, XpResId(CTL_OPTION_TEXT)),
      m_aOptionBox(this, XpResId(CTL_OPTION)),
      m_aValueText(this, XpResId(CTL_VALUE_TEXT)),
      m_aValueBox(this, XpResId(CTL_VALUE)),
      m_aLevelText(this, XpResId(CTL_LEVEL_TEXT)),
      m_aLevelBox(this, XpResId(CTL_LEVEL)),
      m_aColorLabel(this, XpResId(CTL_COLOR_TEXT)),
      m_aColorBox(this, XpResId(CTL_COLOR)),
      m_aDepthText(this, XpResId(CTL_DEPTH_TEXT)),
      m_aDepthBox(this, XpResId(CTL_DEPTH)),
      m_aCompressBox(this, XpResId(CTL_COMPRESS)),
      m_aExplanation(this, XpResId(CTL_EXPLANATION)) {
    FreeResource();
    PlaceSetupPage(*this);
    m_aOptionBox.SetSelectHdl(LINK(this, RTSDevicePage, SelectHdl));
    m_aValueBox.SetSelectHdl(LINK(this, RTSDevicePage, SelectHdl));

    // Without a setup or a parser the lists stay empty; RTSDialog::readPages ignores the page in
    // the same case.
    const XQemPrinterSetup* setup = m_pParent->getSetup();
    const PPDParser* parser = m_pParent->getParser();
    if (!setup || !parser)
        return;

    std::uint16_t lowest = 0, highest = 0;
    XQemGetLanguageLevels(setup, &lowest, &highest);
    m_aLevelBox.Clear();
    m_aLevelBox.SetMin(lowest);
    m_aLevelBox.SetMax(highest);
    // Levels 1 to 3, for example, give the entries 1, 2 and 3. The counter is wider than the
    // 16-bit limits, so it can pass highest even at 65535.
    for (long level = lowest; level <= highest; ++level)
        m_aLevelBox.InsertValue(level);
    m_aLevelBox.SetValue(XQemGetLanguageLevel(setup));

    m_aColorBox.InsertEntry(m_aColorText);
    m_aColorBox.InsertEntry(m_aGreyText);
    // Colour space 1 selects the colour entry, inserted first; other values select grey.
    // isColorSelected compares the entry's text instead, so both must use the same strings.
    m_aColorBox.SelectEntryPos(XQemGetColorSpace(setup) == 1 ? 0 : 1);

    m_aDepthBox.SetValue(XQemGetDepth(setup));
    m_aCompressBox.Check(XQemGetBmpCompression(setup));

    for (int i = 0; i < parser->getKeyCount(); ++i) {
        const PPDKey* key = parser->getKey(i);
        if (!key->isUIKey() || isPaperPageKey(key->getName()))
            continue;
        // The data goes to the position InsertEntry returns, not to i, because skipped keys make
        // the two differ. The const_cast only suits the list's untyped data; selectedKey restores
        // the const.
        std::uint16_t pos = m_aOptionBox.InsertEntry(PPDKeyText(*key));
        m_aOptionBox.SetEntryData(pos, const_cast<PPDKey*>(key));
    }
}

RTSDevicePage::~RTSDevicePage() = default;

// Null when no option is selected, which FillValueBox takes as a request to show nothing.
const PPDKey* RTSDevicePage::selectedKey() const {
    const std::uint16_t pos = m_aOptionBox.GetSelectEntryPos();
    return pos == LISTBOX_ENTRY_NOTFOUND ? nullptr : static_cast<const PPDKey*>(m_aOptionBox.GetEntryData(pos));
}

// Both lists share this handler, and the sender decides which step is due.
IMPL_LINK(RTSDevicePage, SelectHdl, ListBox*, pBox) {
    if (pBox == &m_aOptionBox) {
        FillValueBox(selectedKey());
    } else if (pBox == &m_aValueBox) {
        const PPDKey* key = selectedKey();
        const std::uint16_t pos = m_aValueBox.GetSelectEntryPos();
        const auto* value =
            static_cast<const PPDValue*>(pos == LISTBOX_ENTRY_NOTFOUND ? nullptr : m_aValueBox.GetEntryData(pos));
        if (key && value) {
            m_pParent->getContext().setValue(key, value, false);
            // Filling again makes the list and the explanation reflect the context after the
            // change, not just the click. It also replaces the entries, so pos must not be used
            // afterwards.
            FillValueBox(key);
        }
    }
    return 0;
}

void RTSDevicePage::FillValueBox(const PPDKey* key) {
    m_aValueBox.Clear();
    m_aExplanation.SetText(String());
    if (!key)
        return;
    const PPDContext& context = m_pParent->getContext();
    for (int i = 0; i < key->getValueCount(); ++i) {
        const PPDValue* value = key->getValue(i);
        if (!context.checkConstraints(key, value))
            continue;
        std::uint16_t pos = m_aValueBox.InsertEntry(PPDValueText(*value));
        m_aValueBox.SetEntryData(pos, const_cast<PPDValue*>(value));
    }
    // The current value may itself be refused under the other choices. It is then not in the list,
    // nothing is selected, and the explanation still names it.
    if (const PPDValue* current = context.getValue(key)) {
        const std::uint16_t pos = m_aValueBox.GetEntryPos(static_cast<const void*>(current));
        if (pos != LISTBOX_ENTRY_NOTFOUND)
            m_aValueBox.SelectEntryPos(pos);
    }
    // Describe puts the same question to the same context as the loop above, so the values it
    // lists are exactly those left out.
    m_aExplanation.SetText(ConstraintExplanation::Describe(context, key));
}
