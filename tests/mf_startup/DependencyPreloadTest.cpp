// SPDX-License-Identifier: LGPL-2.1-or-later
// A library's dependencies are loaded one at a time, the ones they need first, and the library
// itself is left to its own load.
#include "ChildTest.h"

#include <algorithm>

#include "platform/src/mf/startup/DependencyPreload.cpp"

namespace {

// Where the object of that file name came into the process, among the objects loaded now;
// their count when it is not loaded.
size_t LoadedAt(const char* name) {
    const std::vector<std::string> loaded = LoadedObjectNames();
    return size_t(std::find(loaded.begin(), loaded.end(), name) - loaded.begin());
}

bool IsLoaded(const char* name) { return LoadedAt(name) < LoadedObjectNames().size(); }

// Run in a child by the test below, with the chain's folder on LD_LIBRARY_PATH and none of it
// loaded. One dlopen of the middle library would bring the leaf in after it.
TEST(DependencyPreloadChild, DISABLED_LoadsTheChainLeafFirst) {
    const std::string top = std::string(TQ_CHAIN_LIBRARIES) + "/libtq_chain_top.so";
    std::vector<void*> handles = LoadDependenciesOneByOne(top);
    EXPECT_EQ(handles.size(), 2u);

    ASSERT_TRUE(IsLoaded("libtq_chain_middle.so"));
    EXPECT_LT(LoadedAt("libtq_chain_leaf.so"), LoadedAt("libtq_chain_middle.so"));
    EXPECT_FALSE(IsLoaded("libtq_chain_top.so")) << "the library itself was loaded";

    void* library = dlopen(top.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    for (void* handle : handles) dlclose(handle);
    auto entry = reinterpret_cast<int (*)()>(dlsym(library, "tq_chain_top"));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry(), 3) << "closing the handles unloaded what the library needs";
    dlclose(library);
}

// Run in a child as the one above, with a middle library that finds the leaf in a folder it
// names itself: the leaf comes with it, where the loader would look for it first.
TEST(DependencyPreloadChild, DISABLED_LeavesTheLeafToTheMiddle) {
    std::vector<void*> handles =
        LoadDependenciesOneByOne(std::string(TQ_CHAIN_LIBRARIES) + "/libtq_chain_top_runpath.so");
    EXPECT_EQ(handles.size(), 1u);
    ASSERT_TRUE(IsLoaded("libtq_chain_leaf.so"));
    EXPECT_LT(LoadedAt("libtq_chain_middle_runpath.so"), LoadedAt("libtq_chain_leaf.so"));
    for (void* handle : handles) dlclose(handle);
}

TEST(DependencyPreload, LoadsEachLibraryAfterTheOnesItNeeds) {
    for (const char* child : {"DependencyPreloadChild.DISABLED_LoadsTheChainLeafFirst",
                              "DependencyPreloadChild.DISABLED_LeavesTheLeafToTheMiddle"}) {
        SCOPED_TRACE(child);
        EXPECT_CHILD_PASSES(child, std::chrono::seconds(60), {"LD_LIBRARY_PATH=" TQ_CHAIN_LIBRARIES});
    }
}

// A file that is not a library, or not there, loads nothing.
TEST(DependencyPreload, NothingForAFileThatIsNoLibrary) {
    EXPECT_TRUE(LoadDependenciesOneByOne(TQ_CHAIN_LIBRARIES "/absent.so").empty());
    EXPECT_TRUE(LoadDependenciesOneByOne("/proc/self/status").empty());
    EXPECT_TRUE(LoadDependenciesOneByOne(TQ_CHAIN_LIBRARIES).empty());
}

}  // namespace
