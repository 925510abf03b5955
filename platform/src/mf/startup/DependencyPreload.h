// SPDX-License-Identifier: LGPL-2.1-or-later
// A shared library's dependencies loaded one at a time, those they need first.
//
// dlopen holds the dynamic loader's lock while it maps, relocates and initialises every library
// it brings in, and every other dlopen of the process and every new thread (its TLS block) waits
// for that lock. A library with many dependencies, loaded by one dlopen, stalls them all for
// that long; its dependencies loaded one by one let the lock go between them, and the others
// wait at most for one library.
#pragma once

#include <string>
#include <vector>

// Loads the libraries that the library at path needs, directly or not, and that the process
// has not loaded yet, each by a dlopen of its own after the ones it needs; path itself is not
// loaded. Returns their handles, for the caller to close once path is loaded (path then keeps
// them loaded). The loader finds each by its name, as it would for path: a library that is not
// in its default directories is not read for what it needs, nor is one that names folders of
// its own to find what it needs in (those come with it), and one that fails to load alone (one
// that relies on a library its dependent brings) is left to path's own load. Any thread.
std::vector<void*> LoadDependenciesOneByOne(const std::string& path);
