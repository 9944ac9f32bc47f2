#include "admin/AreYouSure.hpp"

#include "common/XpResId.hpp"
#include "platform/toolkit/MessBox.hpp"

bool AreYouSure(Window* pParent, int nTextId) {
    // -1 asks the general confirmation.
    std::uint32_t nText = nTextId == -1 ? 1040u : static_cast<std::uint32_t>(nTextId);
    QueryBox aBox(pParent, WB_YES_NO | WB_DEF_NO, XpResId(nText));
    aBox.SetTitle(XpResId(1036));
    // Only an explicit No refuses; closing the box any other way consents.
    return aBox.Execute() != RET_NO;
}
