#pragma once

#include "platform/toolkit/Button.hpp"
#include "platform/toolkit/FixedText.hpp"
#include "platform/toolkit/Link.hpp"
#include "platform/toolkit/ListBox.hpp"
#include "platform/toolkit/NumericField.hpp"
#include "platform/toolkit/TabDialog.hpp"

class RTSDialog;
class PPDKey;

// The device page of the setup dialog (page resource 4003): every other
// user option of the PPD with its values, the PostScript level, colour or
// grey, the colour depth and bitmap compression. A PPD choice takes effect
// in the dialog's context at once; the rest reaches the setup copy when the
// dialog's OK reads the page. Line 14 says which values of the selected
// option the PPD's constraints keep out of the value list, and why.
class RTSDevicePage : public TabPage {
public:
    explicit RTSDevicePage(RTSDialog* dialog);
    ~RTSDevicePage() override;

    // Nothing to refresh: the page shows only what the user chose on it.
    void update() {}
    // Fills the value list with the values of key that the context allows
    // and selects the current one.
    void FillValueBox(const PPDKey* key);

    DECL_LINK(SelectHdl, ListBox*);

    // What the dialog's OK reads.
    long getLevel() const { return m_aLevelBox.GetValue(); }
    long getDepth() const { return m_aDepthBox.GetValue(); }
    bool isColorSelected() const { return m_aColorBox.GetSelectEntry() == m_aColorText; }
    bool isCompressionChecked() const { return m_aCompressBox.IsChecked(); }

    // For tests.
    ListBox& getOptionBox() { return m_aOptionBox; }
    ListBox& getValueBox() { return m_aValueBox; }
    NumericBox& getLevelBox() { return m_aLevelBox; }
    ListBox& getColorBox() { return m_aColorBox; }
    NumericBox& getDepthBox() { return m_aDepthBox; }
    CheckBox& getCompressBox() { return m_aCompressBox; }
    FixedText& getExplanation() { return m_aExplanation; }

private:
    const PPDKey* selectedKey() const;

    RTSDialog* m_pParent;        // not owned: the dialog owns this page
    String m_aColorText;         // 1
    String m_aGreyText;          // 2
    FixedText m_aOptionText;     // 3
    ListBox m_aOptionBox;        // 4
    FixedText m_aValueText;      // 5
    ListBox m_aValueBox;         // 6
    FixedText m_aLevelText;      // 7
    NumericBox m_aLevelBox;      // 8
    FixedText m_aColorLabel;     // 9
    ListBox m_aColorBox;         // 10
    FixedText m_aDepthText;      // 11
    NumericBox m_aDepthBox;      // 12
    CheckBox m_aCompressBox;     // 13
    FixedText m_aExplanation;    // 14
};
