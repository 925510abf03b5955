// Every process of this suite draws on an X server of its own: windows of suites running beside
// us would otherwise cover ours, and XGetImage reads what is on screen. Started before the first
// test (so before the platform opens its connection from DISPLAY) and killed with the process.
#include "PrivateXServer.h"

#include <gtest/gtest.h>

namespace {

class OwnXServer : public testing::Environment {
public:
    // Without a server of our own DISPLAY stays as it was.
    void SetUp() override { server_.Start(); }
    void TearDown() override { server_.Kill(); }

private:
    tqtest::PrivateXServer server_;
};

testing::Environment* const kServer = testing::AddGlobalTestEnvironment(new OwnXServer);

}  // namespace
