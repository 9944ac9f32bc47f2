#pragma once

#include "platform/printer/PPDContext.hpp"
#include "platform/printer/XQemPrinterSetup.hpp"
#include "platform/toolkit/Button.hpp"
#include "platform/toolkit/Link.hpp"
#include "platform/toolkit/ListBox.hpp"
#include "platform/toolkit/TabDialog.hpp"
#include "platform/tools/Export.hpp"
#include "platform/tools/String.hpp"

#include <memory>

class RTSPaperPage;
class RTSDevicePage;
class RTSOtherPage;

// The printer setup dialog: paper, orientation, PPD options, PostScript
// level, colour, depth, bitmap compression and, when a printer is
// configured (other settings), margins and a comment. Built from dialog
// resource 4001; its tab control (2) holds the paper page (4004), the device
// page (4003) and the other settings page (4002), each made when it is
// first activated.
//
// The dialog works on a copy of the setup block it is given and on a PPD
// context over the block's driver; the caller's block is never written.
// Results leave through copySetup (and, for the other settings page,
// through its save on OK).
class KESTREL_EXPORT RTSDialog : public TabDialog {
public:
    enum : std::uint16_t { PAGE_OTHER = 4002, PAGE_DEVICE = 4003, PAGE_PAPER = 4004 };

    // setup may be null: the dialog then opens with empty pages.
    RTSDialog(const XQemPrinterSetup* setup, bool otherSettings);
    ~RTSDialog() override;

    // A new block (the caller owns it, XQemFreeSetup): the fixed part of the
    // dialog's copy with the context's current option data appended. Null
    // when the dialog has no setup copy.
    XQemPrinterSetup* copySetup() const;
    // "<PPD name>,PostScript,<port>" of the setup copy; empty without a setup
    // copy or without a PPD parser.
    String getXpDefaultsGroup() const;
    // The paper currently chosen: the context's "PageSize" value, else the
    // paper of the setup copy; empty without a PPD parser.
    String getPaperSize() const;
    // Brings the list of key's values in line with the PPD's constraints
    // (refused values are removed, values allowed again are appended) and
    // selects the current value, or the empty choice when there is none.
    void insertAllPPDValues(ListBox& list, const PPDKey* key);

    DECL_LINK(ActivatePage, TabControl*);
    DECL_LINK(ClickButton, Button*);

    // For the pages (and tests).
    XQemPrinterSetup* getSetup() const { return m_pSetup.get(); }
    const PPDParser* getParser() const { return m_pParser; }
    PPDContext& getContext() { return m_aContext; }
    const PPDContext& getContext() const { return m_aContext; }
    const String& getEmptyChoiceText() const { return m_aEmptyChoice; }
    TabControl& getTabControl() { return m_aTabControl; }
    OKButton& getOKButton() { return m_aOKButton; }
    CancelButton& getCancelButton() { return m_aCancelButton; }
    RTSPaperPage* getPaperPage() const { return m_pPaperPage.get(); }
    RTSDevicePage* getDevicePage() const { return m_pDevicePage.get(); }
    RTSOtherPage* getOtherPage() const { return m_pOtherPage.get(); }

private:
    struct SetupDeleter {
        void operator()(XQemPrinterSetup* setup) const { XQemFreeSetup(setup); }
    };

    void readPages();
    void storePaperAndSlot();

    bool m_bOtherSettings;
    std::unique_ptr<XQemPrinterSetup, SetupDeleter> m_pSetup;  // owned copy, or none
    const PPDParser* m_pParser = nullptr;                      // shared, not owned; none without a PPD
    String m_aDriverName;  // the setup's driver, a cut name resolved once (it may list the driver directory)
    PPDContext m_aContext;
    TabControl m_aTabControl;       // 2
    OKButton m_aOKButton;           // no resource
    CancelButton m_aCancelButton;   // no resource
    String m_aEmptyChoice;          // text 1
    // Owned; made on first activation. Declared after the tab control, so
    // that they go before it.
    std::unique_ptr<RTSPaperPage> m_pPaperPage;
    std::unique_ptr<RTSDevicePage> m_pDevicePage;
    std::unique_ptr<RTSOtherPage> m_pOtherPage;
};
