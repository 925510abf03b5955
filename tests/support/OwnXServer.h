// SPDX-License-Identifier: LGPL-2.1-or-later
// A test environment that gives every process of a suite an X server of its own: windows of
// suites running beside it would otherwise cover its windows, and XGetImage reads what is on
// screen. Started before the first test (so before the platform opens its connection from
// DISPLAY) and killed with the process. A suite registers it once:
//   testing::AddGlobalTestEnvironment(new tqtest::OwnXServer);
#pragma once

#include "PrivateXServer.h"

#include <gtest/gtest.h>

namespace tqtest {

class OwnXServer : public testing::Environment {
public:
    // Without a server of our own DISPLAY stays as it was.
    void SetUp() override { server_.Start(); }
    void TearDown() override { server_.Kill(); }

private:
    PrivateXServer server_;
};

}  // namespace tqtest
