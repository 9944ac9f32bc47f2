#pragma once

#include "platform/toolkit/Button.hpp"
#include "platform/toolkit/Edit.hpp"
#include "platform/toolkit/FixedText.hpp"
#include "platform/toolkit/Link.hpp"
#include "platform/toolkit/NumericField.hpp"
#include "platform/toolkit/TabDialog.hpp"

#include <cstdint>

class RTSDialog;

// The other settings page of the setup dialog (page resource 4002), shown
// only when a printer is configured: four page margins and a comment, kept
// in the printer's setup group of the printer-defaults profile. Margins are
// hundredths of a millimetre; -1 (an empty field, an empty or missing key)
// means the margin is not set. The defaults for all printers come from the
// group "Xprinter,PostScript", which is only read here.
class RTSOtherPage : public TabPage {
public:
    explicit RTSOtherPage(RTSDialog* dialog);
    ~RTSOtherPage() override;

    // The margins of the defaults group.
    void getDefaults();
    // The margins (defaults, overridden by the printer's group) and the
    // comment shown in the fields.
    void initValues();
    // Writes the four margins and the comment into the printer's group.
    void save();

    DECL_LINK(ClickBtnHdl, Button*);

    // For tests.
    MetricField& getLeftField() { return m_aLeftField; }
    MetricField& getTopField() { return m_aTopField; }
    MetricField& getRightField() { return m_aRightField; }
    MetricField& getBottomField() { return m_aBottomField; }
    Edit& getCommentEdit() { return m_aCommentEdit; }
    PushButton& getPPDMarginsButton() { return m_aPPDMarginsButton; }

private:
    struct Margin;
    static const Margin kMargins[4];
    void readMargins();
    void showMargins();

    RTSDialog* m_pParent;           // not owned: the dialog owns this page
    std::int32_t m_nLeft = -1;
    std::int32_t m_nTop = -1;
    std::int32_t m_nRight = -1;
    std::int32_t m_nBottom = -1;
    FixedText m_aLeftText;          // 1
    MetricField m_aLeftField;       // 2
    FixedText m_aTopText;           // 3
    MetricField m_aTopField;        // 4
    FixedText m_aRightText;         // 5
    MetricField m_aRightField;      // 6
    FixedText m_aBottomText;        // 7
    MetricField m_aBottomField;     // 8
    FixedText m_aCommentText;       // 9
    Edit m_aCommentEdit;            // 10
    PushButton m_aPPDMarginsButton; // 11
};
