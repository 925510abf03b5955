/*
 * Reads the compiled resources that lie beside the library named by TQ_LIBRARY; an unset variable
 * or a file that cannot be opened gives an empty vector.
 */
#include "TemplateBytes.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace tqtest {

std::vector<uint8_t> LibraryResources() {
    const char* library = std::getenv("TQ_LIBRARY");
    if (!library) return {};
    std::string path = library;
    // Without a slash, npos + 1 wraps to 0 and the path becomes relative.
    path = path.substr(0, path.find_last_of('/') + 1) + "resources/tarquen.res";
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace tqtest
