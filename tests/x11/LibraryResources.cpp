// SPDX-License-Identifier: LGPL-2.1-or-later
#include "TemplateBytes.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace tqtest {

namespace {

std::string Folder(const std::string& path) { return path.substr(0, path.find_last_of('/') + 1); }

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// Beside the library named by $TQ_LIBRARY, else in the build tree this test was built in
// (tests/ and resources/ are siblings there).
std::vector<uint8_t> LibraryResources() {
    if (const char* library = std::getenv("TQ_LIBRARY")) {
        std::vector<uint8_t> res = ReadFile(Folder(library) + "resources/tarquen.res");
        if (!res.empty()) return res;
    }
    char self[PATH_MAX] = {};
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return {};
    return ReadFile(Folder(std::string(self, static_cast<size_t>(n))) + "../resources/tarquen.res");
}

}  // namespace tqtest
