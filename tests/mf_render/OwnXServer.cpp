// SPDX-License-Identifier: LGPL-2.1-or-later
// Every process of this suite draws on an X server of its own.
#include "OwnXServer.h"

namespace {

testing::Environment* const kServer = testing::AddGlobalTestEnvironment(new tqtest::OwnXServer);

}  // namespace
