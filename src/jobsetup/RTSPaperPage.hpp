#pragma once

#include "platform/toolkit/FixedText.hpp"
#include "platform/toolkit/Link.hpp"
#include "platform/toolkit/ListBox.hpp"
#include "platform/toolkit/NumericField.hpp"
#include "platform/toolkit/TabDialog.hpp"

class RTSDialog;
class PPDKey;

// The paper page of the setup dialog (page resource 4004): paper size,
// orientation, duplex, input slot (the PPD keys "PageSize", "Duplex",
// "InputSlot") and the scaling factor. A PPD choice takes effect in the
// dialog's context at once; orientation and scaling reach the setup copy
// when the dialog's OK reads the page. Line 11 says which values the PPD's
// constraints keep out of the lists, and why.
class RTSPaperPage : public TabPage {
public:
    explicit RTSPaperPage(RTSDialog* dialog);
    ~RTSPaperPage() override;

    // Brings the orientation and the three PPD lists in line with the
    // setup copy and the context (run again on each activation).
    void update();

    DECL_LINK(SelectHdl, ListBox*);

    // What the dialog's OK reads.
    long getScale() const { return m_aScaleField.GetValue(); }
    String getOrientationText() const { return m_aOrientBox.GetSelectEntry(); }

    // For tests.
    ListBox& getPaperBox() { return m_aPaperBox; }
    ListBox& getOrientationBox() { return m_aOrientBox; }
    ListBox& getDuplexBox() { return m_aDuplexBox; }
    ListBox& getSlotBox() { return m_aSlotBox; }
    MetricField& getScaleField() { return m_aScaleField; }
    FixedText& getExplanation() { return m_aExplanation; }

private:
    bool isFilled() const;
    void takePaperFromSetup();
    void updateExplanation();

    RTSDialog* m_pParent;        // not owned: the dialog owns this page
    FixedText m_aPaperText;      // 1
    ListBox m_aPaperBox;         // 2
    FixedText m_aOrientText;     // 3
    ListBox m_aOrientBox;        // 4
    FixedText m_aDuplexText;     // 5
    ListBox m_aDuplexBox;        // 6
    FixedText m_aSlotText;       // 7
    ListBox m_aSlotBox;          // 8
    FixedText m_aScaleText;      // 9
    MetricField m_aScaleField;   // 10
    FixedText m_aExplanation;    // 11
};
