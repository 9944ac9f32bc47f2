/*
 * Shows paper, orientation, duplex, slot and scaling, and feeds the user's choices back into the
 * dialog. On construction the setup's paper is first moved into the PPD context, then update fills
 * the lists from that context. A choice in a PPD list is set in the context and update runs again,
 * because one choice can change which values the others allow. Orientation bypasses the context
 * and lives in the setup copy. The dialog owns both, and this page changes them in place.
 */
#include "jobsetup/RTSPaperPage.hpp"

#include "common/XpResId.hpp"
#include "jobsetup/ConstraintExplanation.hpp"
#include "jobsetup/RTSDialog.hpp"
#include "jobsetup/SetupPage.hpp"

namespace {

enum : std::uint32_t {
    PAGE_PAPER = 4004,
    CTL_PAPER_TEXT = 1, CTL_PAPER = 2,
    CTL_ORIENT_TEXT = 3, CTL_ORIENT = 4,
    CTL_DUPLEX_TEXT = 5, CTL_DUPLEX = 6,
    CTL_SLOT_TEXT = 7, CTL_SLOT = 8,
    CTL_SCALE_TEXT = 9, CTL_SCALE = 10,
    CTL_EXPLANATION = 11
};

const String kPageSize("PageSize");
const String kDuplex("Duplex");
const String kInputSlot("InputSlot");

}  // namespace

RTSPaperPage::RTSPaperPage(RTSDialog* dialog)
    : TabPage(&dialog->getTabControl(), XpResId(PAGE_PAPER)),
      m_pParent(dialog),
      m_aPaperText(this, XpResId(CTL_PAPER_TEXT)),
      m_aPaperBox(this, XpResId(CTL_PAPER)),
      m_aOrientText(this, XpResId(CTL_ORIENT_TEXT)),
      m_aOrientBox(this, XpResId(CTL_ORIENT)),
      m_aDuplexText(this, XpResId(CTL_DUPLEX_TEXT)),
      m_aDuplexBox(this, XpResId(CTL_DUPLEX)),
      m_aSlotText(this, XpResId(CTL_SLOT_TEXT)),
      m_aSlotBox(this, XpResId(CTL_SLOT)),
      m_aScaleText(this, XpResId(CTL_SCALE_TEXT)),
      m_aScaleField(this, XpResId(CTL_SCALE)),
      m_aExplanation(this, XpResId(CTL_EXPLANATION)) {
    FreeResource();
    PlaceSetupPage(*this);
    m_aScaleField.SetUnit(FieldUnit::Percent);
    m_aScaleField.SetMin(1);
    m_aScaleField.SetMax(10000);
    for (ListBox* box : {&m_aPaperBox, &m_aOrientBox, &m_aDuplexBox, &m_aSlotBox})
        box->SetSelectHdl(LINK(this, RTSPaperPage, SelectHdl));

    // The empty choice is put into the duplex and slot lists once, here; the paper list gets none.
    // Later calls of update only adjust the PPD values.
    if (isFilled()) {
        m_aOrientBox.InsertEntry(XQemGetOrientationName(XQEM_ORIENTATION_PORTRAIT));
        m_aOrientBox.InsertEntry(XQemGetOrientationName(XQEM_ORIENTATION_LANDSCAPE));
        m_aDuplexBox.InsertEntry(m_pParent->getEmptyChoiceText());
        m_aSlotBox.InsertEntry(m_pParent->getEmptyChoiceText());
        m_aScaleField.SetValue(m_pParent->getSetup()->nScale);
        // Has to run before update, which selects the paper list's entry from the context.
        takePaperFromSetup();
    }
    update();
}

RTSPaperPage::~RTSPaperPage() = default;

// Guards the code that dereferences the parser and the setup: takePaperFromSetup and
// updateExplanation don't check them and are reached only after this test.
bool RTSPaperPage::isFilled() const { return m_pParent->getParser() && m_pParent->getSetup(); }

// The setup's paper wins over the paper of its option data: a paper code is
// turned into the PPD's dimensions (the PPD's default paper when it lacks
// that paper), and the PPD paper matching the dimensions becomes the
// context's "PageSize".
void RTSPaperPage::takePaperFromSetup() {
    const PPDParser& parser = *m_pParent->getParser();
    XQemPrinterSetup& setup = *m_pParent->getSetup();
    const PPDKey* pageSize = parser.getKey(kPageSize);
    if (!pageSize)
        return;
    // A successful StorePaperDimension sets the code to XQEM_PAPER_USER, so the setup then
    // describes its paper by dimensions alone. A setup that already has that code skips both calls
    // and keeps its own width and height.
    if (setup.nPaper != XQEM_PAPER_USER && !StorePaperDimension(setup, parser, XQemGetPaperName(setup.nPaper)))
        StorePaperDimension(setup, parser, parser.getDefaultPaperDimension());
    // The setup holds hundredths of a millimetre while the parser matches in points, hence the
    // conversion.
    const String paper =
        parser.matchPaper(XQemMM100ToPoints(setup.nPaperWidth), XQemMM100ToPoints(setup.nPaperHeight));
    m_pParent->getContext().setValue(pageSize, pageSize->getValue(paper), false);
}

void RTSPaperPage::update() {
    if (!isFilled())
        return;
    m_aOrientBox.SelectEntry(XQemGetOrientationName(m_pParent->getSetup()->nOrientation));
    const PPDParser& parser = *m_pParent->getParser();
    const std::pair<const String*, ListBox*> lists[] = {
        {&kDuplex, &m_aDuplexBox}, {&kPageSize, &m_aPaperBox}, {&kInputSlot, &m_aSlotBox}};
    for (const auto& [name, box] : lists) {
        // A PPD without the key offers nothing to choose, so its list is disabled instead of
        // filled.
        if (const PPDKey* key = parser.getKey(*name))
            m_pParent->insertAllPPDValues(*box, key);
        else
            box->Disable();
    }
    updateExplanation();
}

// One line per choice that keeps values out of the three lists.
void RTSPaperPage::updateExplanation() {
    String text;
    for (const String* name : {&kPageSize, &kDuplex, &kInputSlot}) {
        String lines = ConstraintExplanation::Describe(m_pParent->getContext(), m_pParent->getParser()->getKey(*name));
        if (lines.IsEmpty())
            continue;
        // The line break goes only between two non-empty descriptions, so a key without
        // constraints leaves no blank line.
        if (!text.IsEmpty())
            text += "\n";
        text += lines;
    }
    m_aExplanation.SetText(text);
}

IMPL_LINK(RTSPaperPage, SelectHdl, ListBox*, pBox) {
    const PPDParser* parser = m_pParent->getParser();
    if (!parser)
        return 0;
    if (pBox == &m_aOrientBox) {
        // Stored at once because update selects the orientation from the setup copy; otherwise the
        // next paper, duplex or slot choice would turn the list back to the old orientation.
        if (XQemPrinterSetup* setup = m_pParent->getSetup())
            setup->nOrientation = XQemGetOrientation(m_aOrientBox.GetSelectEntry());
        return 0;
    }
    // The slot list is the fallback, so another list connected to this handler needs its own case
    // here.
    const String* name = pBox == &m_aPaperBox ? &kPageSize : pBox == &m_aDuplexBox ? &kDuplex : &kInputSlot;
    if (const PPDKey* key = parser->getKey(*name)) {
        const std::uint16_t pos = pBox->GetSelectEntryPos();
        // With nothing selected the value is null, and that is what the context receives for the
        // key.
        const auto* value = static_cast<const PPDValue*>(pos == LISTBOX_ENTRY_NOTFOUND ? nullptr : pBox->GetEntryData(pos));
        m_pParent->getContext().setValue(key, value, false);
        update();
    }
    return 0;
}
