#pragma once

#include "platform/printer/PPDParser.hpp"
#include "platform/tools/String.hpp"

// What the setup dialog shows for a PPD key or value: its translation when
// the PPD gives one, else its name (the key name, the option name).
inline String PPDKeyText(const PPDKey& key) {
    return key.getTranslation().IsEmpty() ? key.getName() : key.getTranslation();
}
inline String PPDValueText(const PPDValue& value) {
    return value.getTranslation().IsEmpty() ? value.getOption() : value.getTranslation();
}
