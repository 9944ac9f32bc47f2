/*
 * Loads, shows and stores four page margins and a comment. Loading runs from the profile through
 * the margin members to the fields: the defaults group is read first, then the printer's own group
 * over it. Saving runs back from the fields through the members into the printer's group. The
 * profile is shared and keeps a selected group, so SetGroup has to come before readMargins,
 * ReadKey or WriteKey. When the dialog has no group name, no field is filled and nothing is
 * written.
 */
#include "jobsetup/RTSOtherPage.hpp"

#include "common/XpResId.hpp"
#include "jobsetup/RTSDialog.hpp"
#include "jobsetup/SetupPage.hpp"
#include "platform/printer/SetupSection.hpp"
#include "platform/printer/XpDefaults.hpp"

namespace {

enum : std::uint32_t {
    PAGE_OTHER = 4002,
    CTL_LEFT_TEXT = 1, CTL_LEFT = 2,
    CTL_TOP_TEXT = 3, CTL_TOP = 4,
    CTL_RIGHT_TEXT = 5, CTL_RIGHT = 6,
    CTL_BOTTOM_TEXT = 7, CTL_BOTTOM = 8,
    CTL_COMMENT_TEXT = 9, CTL_COMMENT = 10,
    CTL_PPD_MARGINS = 11
};

const String kComment("Comment");

// A stored margin: an optional sign and digits. Anything else (or nothing)
// is no margin.
bool readMargin(const String& text, std::int32_t& out) {
    String t(text);
    t.EraseLeadingAndTrailingChars();
    std::size_t start = t.GetChar(0) == '-' ? 1 : 0;
    // At most nine digits are accepted, so the value (up to 999999999) fits 32 bits. " -250 " is
    // trimmed, start is 1 and out becomes -250; "-", "+5" and "2.5" are refused and out keeps its
    // value. A stored "-1" passes and reads as not set.
    if (t.Len() == start || t.Len() > start + 9)
        return false;
    for (std::size_t i = start; i < t.Len(); ++i)
        if (t.GetChar(i) < '0' || t.GetChar(i) > '9')
            return false;
    out = static_cast<std::int32_t>(t.ToInt64());
    return true;
}

// Points to hundredths of a millimetre, truncated toward zero.
std::int32_t pointsToMM100(int points) { return static_cast<std::int32_t>(points * XQEM_POINT_IN_MM100); }

}  // namespace

// The margins in the order the profile keys are written.
struct RTSOtherPage::Margin {
    const char* key;
    std::int32_t RTSOtherPage::*value;
    MetricField RTSOtherPage::*field;
};

// Reading, showing and saving all loop over this table, so each row must pair a key with the value
// and the field of the same side.
const RTSOtherPage::Margin RTSOtherPage::kMargins[4] = {
    {"MarginLeft", &RTSOtherPage::m_nLeft, &RTSOtherPage::m_aLeftField},
    {"MarginRight", &RTSOtherPage::m_nRight, &RTSOtherPage::m_aRightField},
    {"MarginTop", &RTSOtherPage::m_nTop, &RTSOtherPage::m_aTopField},
    {"MarginBottom", &RTSOtherPage::m_nBottom, &RTSOtherPage::m_aBottomField},
};

RTSOtherPage::RTSOtherPage(RTSDialog* dialog)
    : TabPage(&dialog->getTabControl(), XpResId(PAGE_OTHER)),
      m_pParent(dialog),
      m_aLeftText(this, XpResId(CTL_LEFT_TEXT)),
      m_aLeftField(this, XpResId(CTL_LEFT)),
      m_aTopText(this, XpResId(CTL_TOP_TEXT)),
      m_aTopField(this, XpResId(CTL_TOP)),
      m_aRightText(this, XpResId(CTL_RIGHT_TEXT)),
      m_aRightField(this, XpResId(CTL_RIGHT)),
      m_aBottomText(this, XpResId(CTL_BOTTOM_TEXT)),
      m_aBottomField(this, XpResId(CTL_BOTTOM)),
      m_aCommentText(this, XpResId(CTL_COMMENT_TEXT)),
      m_aCommentEdit(this, XpResId(CTL_COMMENT)),
      m_aPPDMarginsButton(this, XpResId(CTL_PPD_MARGINS)) {
    FreeResource();
    PlaceSetupPage(*this);
    m_aPPDMarginsButton.SetClickHdl(LINK(this, RTSOtherPage, ClickBtnHdl));
    initValues();
}

RTSOtherPage::~RTSOtherPage() = default;

// Margins of the selected group whose keys hold a value.
void RTSOtherPage::readMargins() {
    const Config& profile = *XpDefaults::getXpDefaults();
    for (const Margin& m : kMargins) {
        std::int32_t v = 0;
        if (readMargin(profile.ReadKey(String(m.key)), v))
            this->*m.value = v;
    }
}

void RTSOtherPage::showMargins() {
    for (const Margin& m : kMargins) {
        if (this->*m.value == -1)
            (this->*m.field).SetEmptyFieldValue();
        else
            (this->*m.field).SetValue(this->*m.value);
    }
}

void RTSOtherPage::getDefaults() {
    XpDefaults::getXpDefaults()->SetGroup(String(setupsection::DefaultsGroup));
    // readMargins only overwrites margins whose key holds a number, so without this reset values
    // from an earlier load would survive.
    for (const Margin& m : kMargins)
        this->*m.value = -1;
    readMargins();
}

void RTSOtherPage::initValues() {
    getDefaults();
    const String group = m_pParent->getXpDefaultsGroup();
    if (group.IsEmpty())
        return;
    Config& profile = *XpDefaults::getXpDefaults();
    profile.SetGroup(group);
    // Lays the printer's margins over the defaults. With MarginLeft 500 in the defaults and only
    // MarginRight 300 in the printer's group, left shows 500, right 300, and the other two fields
    // stay empty.
    readMargins();
    showMargins();
    m_aCommentEdit.SetText(profile.ReadKey(kComment));
}

void RTSOtherPage::save() {
    const String group = m_pParent->getXpDefaultsGroup();
    if (group.IsEmpty())
        return;
    Config& profile = *XpDefaults::getXpDefaults();
    profile.SetGroup(group);
    for (const Margin& m : kMargins) {
        const MetricField& field = this->*m.field;
        this->*m.value = field.IsEmptyFieldValue() ? -1 : static_cast<std::int32_t>(field.GetValue());
    }
    // An unset margin is written as an empty key, which readMargin refuses, so the next load falls
    // back to the defaults group for it.
    for (const Margin& m : kMargins)
        profile.WriteKey(String(m.key), this->*m.value == -1 ? String() : String::CreateFromInt(this->*m.value));
    profile.WriteKey(kComment, m_aCommentEdit.GetText());
}

IMPL_LINK(RTSOtherPage, ClickBtnHdl, Button*, pButton) {
    const PPDParser* parser = m_pParent->getParser();
    if (!parser)
        return 0;
    const String comment = m_aCommentEdit.GetText();
    // Puts the stored margins back first, so they are what remains when the PPD gives none for the
    // chosen paper. This also reloads the stored comment, hence the copy taken before and restored
    // after. The PPD's margins go into the fields only; the profile gets them in save.
    initValues();
    m_aCommentEdit.SetText(comment);
    int left = 0, right = 0, top = 0, bottom = 0;
    if (parser->getMargins(m_pParent->getPaperSize(), left, right, top, bottom)) {
        m_aLeftField.SetValue(pointsToMM100(left));
        m_aRightField.SetValue(pointsToMM100(right));
        m_aTopField.SetValue(pointsToMM100(top));
        m_aBottomField.SetValue(pointsToMM100(bottom));
    }
    return 0;
}
