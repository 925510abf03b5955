// SPDX-License-Identifier: LGPL-2.1-or-later
#include "TestServer.h"

#include <gtest/gtest.h>

namespace tqtest {

namespace {

PrivateXServer* g_server = nullptr;

// Starts the server before the first test touches the platform: the platform opens DISPLAY
// once per process.
class PrivateServerEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (server_.Start()) g_server = &server_;
    }
    void TearDown() override {
        g_server = nullptr;
        server_.Kill();
    }

private:
    PrivateXServer server_;
};

::testing::Environment* const g_environment = ::testing::AddGlobalTestEnvironment(new PrivateServerEnvironment);

}  // namespace

PrivateXServer* TestServer() { return g_server; }

}  // namespace tqtest
