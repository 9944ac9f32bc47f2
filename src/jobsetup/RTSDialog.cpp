/*
 * Runs the setup dialog on its own copy of a printer setup, so the caller's block is not changed.
 * The constructor finds the parser by driver name and rebuilds the context from the data stored in
 * the setup; each page is then made when its tab is first activated. PPD choices go straight into
 * the shared context, while the other settings wait in the pages. OK collects them into the copy
 * and Cancel skips that step. copySetup finally combines the copy with the context's choices in a
 * new block.
 */
#include "jobsetup/RTSDialog.hpp"

#include "common/XpResId.hpp"
#include "jobsetup/PPDTexts.hpp"
#include "jobsetup/RTSDevicePage.hpp"
#include "jobsetup/RTSOtherPage.hpp"
#include "jobsetup/RTSPaperPage.hpp"
#include "jobsetup/SetupPage.hpp"
#include "platform/printer/PrinterExport.hpp"
#include "platform/printer/SetupSection.hpp"

#include <cstring>

namespace {

enum : std::uint32_t { DLG_SETUP = 4001, CTL_TABS = 2, STR_EMPTY_CHOICE = 1 };

// Where the dialog puts the buttons it makes itself: the strip below the
// tab control, right-aligned (dialog units).
const Point kOKPos{172, 198};
// OK covers 172 to 222, which leaves a gap of 6 units before this button; it ends at 278.
const Point kCancelPos{228, 198};
const Size kButtonSize{50, 14};

// The field may fill its array without a terminating zero, so the search for the end stops at
// size.
String nameField(const char* field, std::size_t size) { return String(field, strnlen(field, size)); }

}  // namespace

// setup may be null and its driver may have no parser. The dialog still opens then, with m_pSetup
// or m_pParser null, which is why the methods below test both.
RTSDialog::RTSDialog(const XQemPrinterSetup* setup, bool otherSettings)
    : TabDialog(nullptr, XpResId(DLG_SETUP)),
      m_bOtherSettings(otherSettings),
      m_aTabControl(this, XpResId(CTL_TABS)),
      m_aOKButton(this, WB_DEFBUTTON | WB_TABSTOP),
      m_aCancelButton(this, WB_TABSTOP),
      m_aEmptyChoice(XpResString(STR_EMPTY_CHOICE)) {
    FreeResource();
    // Done before the first activation, so the removed page cannot be the one that gets built.
    if (!m_bOtherSettings)
        m_aTabControl.RemovePage(PAGE_OTHER);

    if (setup)
        m_pSetup.reset(XQemCopySetup(setup));
    if (m_pSetup) {
        m_aDriverName = XQemGetDriverName(*m_pSetup);
        m_pParser = PPDParser::getParser(m_aDriverName);
        if (m_pParser) {
            // The parser comes first because the stored choices are rebuilt against its keys.
            // Without stored data the context keeps the state setParser gave it.
            m_aContext.setParser(m_pParser);
            if (m_pSetup->nDataLength)
                m_aContext.rebuildFromStreamBuffer(XQemGetSetupData(m_pSetup.get()), m_pSetup->nDataLength);
        }
    }

    m_aTabControl.SetActivatePageHdl(LINK(this, RTSDialog, ActivatePage));
    m_aOKButton.SetClickHdl(LINK(this, RTSDialog, ClickButton));
    m_aCancelButton.SetClickHdl(LINK(this, RTSDialog, ClickButton));
    m_aOKButton.SetPosSizePixel(LogicToPixel(kOKPos), LogicToPixel(kButtonSize));
    m_aCancelButton.SetPosSizePixel(LogicToPixel(kCancelPos), LogicToPixel(kButtonSize));

    // Called directly to build the page of the current tab. It has to follow the parser and
    // context steps, since a page reads them in its constructor.
    ActivatePage(&m_aTabControl);
    m_aOKButton.Show();
    m_aCancelButton.Show();
}

// The pages go first (the members' order), then the context, the buttons
// and the tab control; the parser is shared and stays.
RTSDialog::~RTSDialog() {
    // The tab control outlives the pages, so it has to let go of their pointers before the members
    // are destroyed.
    for (std::uint16_t id : {PAGE_PAPER, PAGE_DEVICE, PAGE_OTHER})
        m_aTabControl.SetTabPage(id, nullptr);
}

// A page is built once and kept, so its entries survive a change of tab. One that was never opened
// stays null, and OK then leaves its settings as they were.
IMPL_LINK(RTSDialog, ActivatePage, TabControl*, pTabs) {
    const std::uint16_t id = m_aTabControl.GetCurPageId();
    switch (id) {
    case PAGE_PAPER:
        if (m_pPaperPage) {
            // Choices on the device page go into the shared context and can change which paper
            // values are allowed, so a page shown again is refreshed.
            m_pPaperPage->update();
        } else {
            m_pPaperPage = std::make_unique<RTSPaperPage>(this);
            m_aTabControl.SetTabPage(id, m_pPaperPage.get());
        }
        break;
    case PAGE_DEVICE:
        if (m_pDevicePage) {
            m_pDevicePage->update();
        } else {
            m_pDevicePage = std::make_unique<RTSDevicePage>(this);
            m_aTabControl.SetTabPage(id, m_pDevicePage.get());
        }
        break;
    case PAGE_OTHER:
        if (!m_pOtherPage) {
            m_pOtherPage = std::make_unique<RTSOtherPage>(this);
            m_aTabControl.SetTabPage(id, m_pOtherPage.get());
        }
        break;
    default:
        break;
    }
    return 0;
}

// The dialog's result is 1 for OK and 0 for Cancel. Cancel leaves before anything is read from the
// pages or saved.
IMPL_LINK(RTSDialog, ClickButton, Button*, pButton) {
    if (pButton == &m_aCancelButton) {
        EndDialog(0);
        return 0;
    }
    if (pButton != &m_aOKButton)
        return 0;
    readPages();
    // Without a driver there is no printer group to store into: the
    // margins and comment would land in a group nobody reads.
    if (m_pOtherPage && !getXpDefaultsGroup().IsEmpty())
        m_pOtherPage->save();
    storePaperAndSlot();
    EndDialog(1);
    return 0;
}

// The settings the pages hold until OK. Pages that are filled only with a
// PPD (both of them) show nothing to take without one: their empty lists
// and fields would otherwise overwrite the block with portrait, 100 percent
// and level, depth 0.
void RTSDialog::readPages() {
    if (!m_pSetup || !m_pParser)
        return;
    // A null page was never opened, so the block keeps the values it came with.
    if (m_pPaperPage) {
        m_pSetup->nScale = static_cast<std::int32_t>(m_pPaperPage->getScale());
        m_pSetup->nOrientation = XQemGetOrientation(m_pPaperPage->getOrientationText());
    }
    if (m_pDevicePage) {
        XQemSetLanguageLevel(m_pSetup.get(), static_cast<std::uint16_t>(m_pDevicePage->getLevel()));
        XQemSetDepth(m_pSetup.get(), static_cast<std::uint16_t>(m_pDevicePage->getDepth()));
        // The reverse of the device page's loading step: 1 is colour, 0 is grey.
        XQemSetColorSpace(m_pSetup.get(), m_pDevicePage->isColorSelected() ? 1 : 0);
        XQemSetBmpCompression(m_pSetup.get(), m_pDevicePage->isCompressionChecked());
    }
}

// Paper and slot are chosen in the context, so they are copied into the block's own fields here,
// even if the paper page was never opened. Otherwise the block could contradict the PPD data that
// copySetup adds.
void RTSDialog::storePaperAndSlot() {
    if (!m_pSetup || !m_pParser)
        return;
    if (const PPDKey* pageSize = m_pParser->getKey(String("PageSize"))) {
        if (const PPDValue* paper = m_aContext.getValue(pageSize))
            StorePaperDimension(*m_pSetup, *m_pParser, paper->getOption());
    }
    const PPDKey* slot = m_pParser->getKey(String("InputSlot"));
    // With a single slot there is no choice to record, and a negative position means none was
    // found; the block keeps its slot number in both cases.
    if (slot && slot->getValueCount() > 1) {
        int pos = setupsection::inputSlotPosition(m_aContext);
        if (pos >= 0)
            m_pSetup->nInputSlot = static_cast<std::uint16_t>(pos);
    }
}

// Pages are not read here, so settings still waiting in them are included only after OK.
XQemPrinterSetup* RTSDialog::copySetup() const {
    if (!m_pSetup)
        return nullptr;
    ULONG length = 0;
    // This call also sets length, so it has to come before length is used. The buffer is freed on
    // return.
    std::unique_ptr<char[]> data(m_aContext.getStreamableBuffer(length));
    return XQemNewSetup(*m_pSetup, data.get(), static_cast<std::uint32_t>(length));
}

// An empty result means there is no group to store into; ClickButton relies on that to skip the
// save.
String RTSDialog::getXpDefaultsGroup() const {
    if (!m_pSetup || !m_pParser)
        return String();
    return qem_PrinterExport::getSetupGroup(m_aDriverName,
                                            nameField(m_pSetup->aPortName, sizeof m_pSetup->aPortName));
}

String RTSDialog::getPaperSize() const {
    if (!m_pParser)
        return String();
    // When the PPD has this key, the context alone decides: no current value gives an empty name,
    // not the block's paper. The block is consulted only for a PPD without the key.
    if (const PPDKey* pageSize = m_pParser->getKey(String("PageSize"))) {
        const PPDValue* value = m_aContext.getValue(pageSize);
        return value ? value->getOption() : String();
    }
    if (!m_pSetup)
        return String();
    // A user-defined paper has no fixed name, so one is looked up by its measurements, converted
    // to points.
    if (m_pSetup->nPaper == XQEM_PAPER_USER)
        return m_pParser->matchPaper(XQemMM100ToPoints(m_pSetup->nPaperWidth),
                                     XQemMM100ToPoints(m_pSetup->nPaperHeight));
    return XQemGetPaperName(m_pSetup->nPaper);
}

// Adjusts the list instead of rebuilding it: newly allowed values are added, newly refused ones
// removed, and other entries stay, including those without a PPD value. With A and B listed, a
// change that forbids B and allows C removes B and adds C without touching A.
void RTSDialog::insertAllPPDValues(ListBox& list, const PPDKey* key) {
    if (!key)
        return;
    for (int i = 0; i < key->getValueCount(); ++i) {
        const PPDValue* value = key->getValue(i);
        // Looked up by pointer, so two values with the same text remain separate entries.
        const std::uint16_t pos = list.GetEntryPos(static_cast<const void*>(value));
        const bool allowed = m_aContext.checkConstraints(key, value);
        if (allowed && pos == LISTBOX_ENTRY_NOTFOUND) {
            std::uint16_t at = list.InsertEntry(PPDValueText(*value));
            list.SetEntryData(at, const_cast<PPDValue*>(value));
        } else if (!allowed && pos != LISTBOX_ENTRY_NOTFOUND) {
            list.RemoveEntry(pos);
        }
    }
    if (const PPDValue* current = m_aContext.getValue(key)) {
        const std::uint16_t pos = list.GetEntryPos(static_cast<const void*>(current));
        // A current value that the constraints refuse has no entry, so the selection is left
        // alone.
        if (pos != LISTBOX_ENTRY_NOTFOUND)
            list.SelectEntryPos(pos);
    } else {
        // Clears the old selection first, so no earlier value stays marked when the key has none.
        list.SetNoSelection();
        list.SelectEntry(m_aEmptyChoice);
    }
}
