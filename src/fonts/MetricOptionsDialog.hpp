#pragma once

#include "platform/toolkit/Button.hpp"
#include "platform/toolkit/Dialog.hpp"
#include "platform/toolkit/Link.hpp"
#include "platform/tools/Export.hpp"

// Asks which fonts' metric (AFM) files the font name dialog converts and
// whether they are also re-encoded to each font's own encoding (resource
// 1029). "Selected fonts only" can be chosen only when fonts are selected;
// "all fonts" and the re-encoding start checked. The modal result is
// non-zero after OK and 0 after Cancel; the caller reads the choices.
class KESTREL_EXPORT MetricOptionsDialog : public ModalDialog {
public:
    MetricOptionsDialog(Window* parent, bool fontsSelected);
    ~MetricOptionsDialog() override;

    // Convert every font of the list (else the selected ones).
    bool AllFonts() const { return m_aAllBtn.IsChecked(); }
    // Re-encode after the conversion.
    bool Reencode() const { return m_aReencodeBox.IsChecked(); }

    DECL_LINK(ClickBtnHdl, PushButton*);

private:
    RadioButton m_aSelectedBtn;   // 3
    RadioButton m_aAllBtn;        // 4
    CheckBox m_aReencodeBox;      // 5
    OKButton m_aOKBtn;            // 1
    CancelButton m_aCancelBtn;    // 2
};
