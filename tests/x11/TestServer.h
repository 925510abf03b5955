// SPDX-License-Identifier: LGPL-2.1-or-later
// The X server of this test process: a private Xvfb when one can be started, else $DISPLAY.
#pragma once

#include "PrivateXServer.h"

namespace tqtest {

// The private server, or nullptr when the tests run on $DISPLAY.
PrivateXServer* TestServer();

}  // namespace tqtest
