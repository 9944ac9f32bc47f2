/*
 * Puts a yes/no question to the user in a box.
 */
#include "common/AreYouSure.hpp"

#include "common/MessageBoxes.hpp"

bool AreYouSure(Window* pParent, int nTextId) {
    // -1 asks the general confirmation.
    return AskConfirmation(pParent, nTextId == -1 ? 1040 : nTextId);
}
