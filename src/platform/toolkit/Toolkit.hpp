#pragma once

// Everything a dialog of the system is built from.
#include "platform/toolkit/Application.hpp"
#include "platform/toolkit/Button.hpp"
#include "platform/toolkit/ComboBox.hpp"
#include "platform/toolkit/Dialog.hpp"
#include "platform/toolkit/Edit.hpp"
#include "platform/toolkit/FixedText.hpp"
#include "platform/toolkit/Link.hpp"
#include "platform/toolkit/ListBox.hpp"
#include "platform/toolkit/MessBox.hpp"
#include "platform/toolkit/NumericField.hpp"
#include "platform/toolkit/OutputDevice.hpp"
#include "platform/toolkit/Presenter.hpp"
#include "platform/toolkit/ResId.hpp"
#include "platform/toolkit/ResMgr.hpp"
#include "platform/toolkit/TabDialog.hpp"
#include "platform/toolkit/Window.hpp"
