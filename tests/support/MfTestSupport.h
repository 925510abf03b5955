// SPDX-License-Identifier: LGPL-2.1-or-later
// Helpers of the media framework's suites (mf_objects, mf_sources, mf_devices, mf_startup):
// result-code checks that report the caller's line, UTF-16 text and fixtures.
#pragma once

#include "GstErrorWatch.h"
#include "HrAssert.h"
#include "Waiting.h"

#include <ComPtr.h>
#include <gst/gst.h>
#include <gtest/gtest.h>
#include <mfapi.h>
#include <tq_testing.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

inline std::u16string U16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

inline std::string GuidText(const GUID& g) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", g.Data1, g.Data2, g.Data3,
                  g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return buf;
}

// The reference count of an object, read without changing it.
inline ULONG RefCount(IUnknown* p) {
    p->AddRef();
    return p->Release();
}

inline std::string Fixture(const std::string& name) { return tqtest::FixtureFile(name); }

// A string attribute as UTF-8 ASCII (what the tests compare); "<missing>" when absent.
inline std::string StringAttribute(IMFAttributes* a, REFGUID key) {
    LPWSTR text = nullptr;
    UINT32 length = 0;
    if (FAILED(a->GetAllocatedString(key, &text, &length))) return "<missing>";
    std::string r(text, text + length);
    CoTaskMemFree(text);
    return r;
}
