// SPDX-License-Identifier: LGPL-2.1-or-later
// The cases of a player's life under a Windows host (DllE2eLifeCases.cpp).
#pragma once

#include "DllE2eHost.h"

#include <vector>

namespace tqdll {

const std::vector<TCase>& LifeCases();

}  // namespace tqdll
