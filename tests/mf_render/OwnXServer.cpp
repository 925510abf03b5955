// Every process of this suite draws on an X server of its own.
#include "OwnXServer.h"

namespace {

testing::Environment* const kServer = testing::AddGlobalTestEnvironment(new tqtest::OwnXServer);

}  // namespace
