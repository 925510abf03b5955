// A library's dependencies are loaded one at a time, the ones they need first, and the library
// itself is left to its own load.
#include "platform/src/mf/DependencyPreload.cpp"

#include "ChildTest.h"

#include <algorithm>

namespace {

// The file names of the loaded objects, in the order the loader brought them in.
std::vector<std::string> LoadedInOrder() {
    std::vector<std::string> names;
    dl_iterate_phdr(
        [](struct dl_phdr_info* info, size_t, void* out) {
            const char* slash = std::strrchr(info->dlpi_name, '/');
            static_cast<std::vector<std::string>*>(out)->push_back(slash ? slash + 1 : info->dlpi_name);
            return 0;
        },
        &names);
    return names;
}

// Run in a child by the test below, with the chain's folder on LD_LIBRARY_PATH and none of it
// loaded. One dlopen of the middle library would bring the leaf in after it.
TEST(DependencyPreloadChild, DISABLED_LoadsTheChainLeafFirst) {
    const std::string top = std::string(TQ_CHAIN_LIBRARIES) + "/libtq_chain_top.so";
    std::vector<void*> handles = LoadDependenciesOneByOne(top);
    EXPECT_EQ(handles.size(), 2u);

    const std::vector<std::string> loaded = LoadedInOrder();
    auto at = [&](const char* name) { return size_t(std::find(loaded.begin(), loaded.end(), name) - loaded.begin()); };
    const size_t leaf = at("libtq_chain_leaf.so"), middle = at("libtq_chain_middle.so");
    ASSERT_LT(middle, loaded.size());
    EXPECT_LT(leaf, middle);
    EXPECT_EQ(at("libtq_chain_top.so"), loaded.size()) << "the library itself was loaded";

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
    std::vector<void*> handles = LoadDependenciesOneByOne(std::string(TQ_CHAIN_LIBRARIES) + "/libtq_chain_top_runpath.so");
    EXPECT_EQ(handles.size(), 1u);
    const std::vector<std::string> loaded = LoadedInOrder();
    auto at = [&](const char* name) { return size_t(std::find(loaded.begin(), loaded.end(), name) - loaded.begin()); };
    const size_t leaf = at("libtq_chain_leaf.so"), middle = at("libtq_chain_middle_runpath.so");
    ASSERT_LT(leaf, loaded.size());
    EXPECT_LT(middle, leaf);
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
