// SPDX-License-Identifier: LGPL-2.1-or-later
// COM basics: apartments, task memory, COM strings and variants.
#include "CoreTestSupport.h"

#include <cstring>
#include <thread>

namespace {

// --- Apartments ------------------------------------------------------------------------------

enum Step { CoMta, CoSta, CoUninit, OleInit, OleUninit };
// The uninitialising steps return nothing and add no result, so the two lists may differ in
// length: CoSta, CoUninit, CoMta has three steps but two results.
struct ApartmentCase {
    const char* what;
    std::vector<Step> steps;
    std::vector<HRESULT> results;  // one per initialising step, in order
};

// Runs the steps on a new thread, which starts without an apartment.
std::vector<HRESULT> RunSteps(const std::vector<Step>& steps) {
    // Filled by the new thread and read after its join, so no lock is needed. A thread per call
    // also keeps one case's apartment from leaking into the next.
    std::vector<HRESULT> results;
    std::thread([&] {
        for (Step step : steps) {
            switch (step) {
                case CoMta: results.push_back(CoInitializeEx(nullptr, COINIT_MULTITHREADED)); break;
                case CoSta:
                    results.push_back(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE));
                    break;
                case OleInit: results.push_back(OleInitialize(nullptr)); break;
                case CoUninit: CoUninitialize(); break;
                case OleUninit: OleUninitialize(); break;
            }
        }
    }).join();
    return results;
}

// S_OK and S_FALSE both count as an initialisation that needs its own uninit; RPC_E_CHANGED_MODE
// does not. In the case with two inits, the count goes 1, 2 and back to 1 after one uninit, so the
// thread is still an STA and CoMta is refused.
TEST(Apartments, KindsCountsAndBalancing) {
    const ApartmentCase cases[] = {
        {"first sta", {CoSta}, {S_OK}},
        {"first mta", {CoMta}, {S_OK}},
        {"same kind again", {CoSta, CoSta}, {S_OK, S_FALSE}},
        {"other kind refused", {CoSta, CoMta}, {S_OK, RPC_E_CHANGED_MODE}},
        {"mta then sta refused", {CoMta, CoSta}, {S_OK, RPC_E_CHANGED_MODE}},
        {"balanced: kind may change", {CoSta, CoUninit, CoMta}, {S_OK, S_OK}},
        {"two inits need two uninits", {CoSta, CoSta, CoUninit, CoMta}, {S_OK, S_FALSE, RPC_E_CHANGED_MODE}},
        {"refused init is not counted", {CoSta, CoMta, CoUninit, CoMta}, {S_OK, RPC_E_CHANGED_MODE, S_OK}},
        {"uninit without init is harmless", {CoUninit, CoMta}, {S_OK}},
        {"ole is sta", {OleInit, CoSta}, {S_OK, S_FALSE}},
        {"ole refused in mta", {CoMta, OleInit}, {S_OK, RPC_E_CHANGED_MODE}},
        {"ole uninit balances ole init", {OleInit, OleUninit, CoMta}, {S_OK, S_OK}},
        {"ole uninit without ole init leaves com", {CoSta, OleUninit, CoMta}, {S_OK, RPC_E_CHANGED_MODE}},
    };
    for (const ApartmentCase& c : cases) {
        const std::vector<HRESULT> results = RunSteps(c.steps);
        // Must stop the test on a mismatch, because the loop below indexes both vectors by the
        // same i.
        ASSERT_EQ(results.size(), c.results.size()) << c.what;
        for (size_t i = 0; i < results.size(); ++i) EXPECT_HR(c.results[i], results[i]) << c.what << " #" << i;
    }
}

TEST(Apartments, ArePerThread) {
    ASSERT_EQ(RunSteps({CoSta}).front(), S_OK);
    // Another thread is not in the first one's apartment.
    EXPECT_HR(S_OK, RunSteps({CoMta}).front());
    // The first argument is reserved and must be null. The call is refused, so the test's own
    // thread has nothing to balance.
    EXPECT_HR(E_INVALIDARG, CoInitializeEx(reinterpret_cast<void*>(1), COINIT_MULTITHREADED));
}

// Flips one bit in one byte at a time, so a comparison that skipped any of the 16 bytes would call
// the two equal.
TEST(Guids, IsEqualGUIDComparesEveryByte) {
    const GUID a = {0x11223344, 0x5566, 0x7788, {1, 2, 3, 4, 5, 6, 7, 8}};
    EXPECT_TRUE(IsEqualGUID(a, a));
    for (size_t byte = 0; byte < sizeof(GUID); ++byte) {
        GUID b = a;
        reinterpret_cast<uint8_t*>(&b)[byte] ^= 0x80;
        EXPECT_FALSE(IsEqualGUID(a, b)) << "byte " << byte;
    }
}

TEST(TaskMemory, AllocReallocFree) {
    // A size of zero still gives a real block, which the next call can resize.
    char* p = static_cast<char*>(CoTaskMemAlloc(0));
    ASSERT_NE(p, nullptr);
    p = static_cast<char*>(CoTaskMemRealloc(p, 6));
    ASSERT_NE(p, nullptr);
    std::memcpy(p, "hello", 6);
    // Growing this much may move the block, so only the returned pointer is valid afterwards, and
    // the old text must have come along.
    p = static_cast<char*>(CoTaskMemRealloc(p, 100000));
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p, "hello");
    EXPECT_EQ(CoTaskMemRealloc(p, 0), nullptr);  // frees
    // Resizing null acts as a plain allocation.
    void* fresh = CoTaskMemRealloc(nullptr, 8);
    EXPECT_NE(fresh, nullptr);
    CoTaskMemFree(fresh);
    CoTaskMemFree(nullptr);
}

// --- COM strings -----------------------------------------------------------------------------

uint32_t PrefixOf(BSTR b) {
    uint32_t prefix;
    // A BSTR points at its first character, and its length sits in the four bytes before that.
    // Copying them out avoids reading through a pointer of another type.
    std::memcpy(&prefix, reinterpret_cast<const char*>(b) - 4, 4);
    return prefix;
}

// The prefix counts bytes and leaves out the terminator: "Duration: " has 10 units and a prefix of
// 20, and U+1F600 is a surrogate pair with a prefix of 4. Since the length is stored, the text
// with a NUL in its middle keeps all 3 units.
TEST(Bstr, LayoutIsBytePrefixTextAndNul) {
    const struct {
        std::u16string text;
    } cases[] = {{u""}, {u"a"}, {u"Duration: "}, {u"总时间: "}, {std::u16string(u"a\0b", 3)}, {u"\U0001F600"}};
    for (const auto& c : cases) {
        BSTR b = SysAllocStringLen(c.text.data(), static_cast<UINT>(c.text.size()));
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(PrefixOf(b), c.text.size() * 2);
        EXPECT_EQ(SysStringLen(b), c.text.size());
        EXPECT_EQ(SysStringByteLen(b), c.text.size() * 2);
        EXPECT_EQ(std::u16string(b, SysStringLen(b)), c.text);
        EXPECT_EQ(b[c.text.size()], 0);
        SysFreeString(b);
    }
}

// A null BSTR stands for an empty string: its length is 0 and freeing it does nothing.
TEST(Bstr, NullAndNulTerminatedForms) {
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    EXPECT_EQ(SysStringByteLen(nullptr), 0u);
    SysFreeString(nullptr);

    BSTR b = SysAllocString(u"abc");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(SysStringLen(b), 3u);
    SysFreeString(b);

    // With a length but no source the text is zero-filled. The loop runs through index 4 to take
    // in the terminator as well.
    BSTR zeroed = SysAllocStringLen(nullptr, 4);
    ASSERT_NE(zeroed, nullptr);
    EXPECT_EQ(SysStringLen(zeroed), 4u);
    for (int i = 0; i <= 4; ++i) EXPECT_EQ(zeroed[i], 0);
    SysFreeString(zeroed);
}

TEST(Bstr, ReAllocReplacesAlsoFromItsOwnText) {
    BSTR b = SysAllocString(u"hello world");
    // The new string has to be built before the old one is freed, or the copy would read freed
    // memory. Offset 6 in "hello world" is the start of "world".
    ASSERT_TRUE(SysReAllocString(&b, b + 6));  // the source lies inside the old string
    EXPECT_EQ(std::u16string(b, SysStringLen(b)), u"world");
    ASSERT_TRUE(SysReAllocStringLen(&b, b, 3));
    EXPECT_EQ(std::u16string(b, SysStringLen(b)), u"wor");
    // A null source gives an empty string that must still be freed, unlike SysAllocString, which
    // returns null for it.
    ASSERT_TRUE(SysReAllocString(&b, nullptr));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(SysStringLen(b), 0u);
    SysFreeString(b);
    EXPECT_FALSE(SysReAllocString(nullptr, u"x"));

    // A null string behind a valid address is fine, since there is simply nothing to free. Only a
    // null address, as above, is refused.
    BSTR none = nullptr;
    ASSERT_TRUE(SysReAllocString(&none, u"x"));
    EXPECT_EQ(SysStringLen(none), 1u);
    SysFreeString(none);
}

// --- Variants --------------------------------------------------------------------------------

// An object that only counts its references.
class Counted : public IUnknown {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    // Never deletes, because the object lives on the test's stack. This also lets the test read
    // the count once it has dropped to 0.
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }
    ULONG refs = 1;
};

TEST(PropVariant, InitClearAndCopyOfPlainValues) {
    PROPVARIANT v;
    // Garbage in every byte ensures that VT_EMPTY can only come from the init call.
    std::memset(&v, 0xAB, sizeof v);
    PropVariantInit(&v);
    EXPECT_EQ(v.vt, VT_EMPTY);
    v.vt = VT_I8;
    v.hVal = -1234567890123LL;
    // Left uninitialised on purpose of the contract: the copy overwrites its target and must not
    // try to clear it first.
    PROPVARIANT copy;
    ASSERT_EQ(PropVariantCopy(&copy, &v), S_OK);
    EXPECT_EQ(copy.vt, VT_I8);
    EXPECT_EQ(copy.hVal, -1234567890123LL);
    EXPECT_EQ(PropVariantClear(&v), S_OK);
    EXPECT_EQ(v.vt, VT_EMPTY);
}

// Each block builds a value with the allocator that the clear will free it with: SysAllocStringLen
// for the BSTR, CoTaskMemAlloc for the rest. The pointers must differ, because both copies are
// cleared, and a shared one would be freed twice.
TEST(PropVariant, OwnedValuesAreCopiedDeeplyAndFreed) {
    PROPVARIANT v;
    PropVariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocStringLen(u"a\0b", 3);
    PROPVARIANT c;
    ASSERT_EQ(PropVariantCopy(&c, &v), S_OK);
    EXPECT_NE(c.bstrVal, v.bstrVal);
    EXPECT_EQ(std::u16string(c.bstrVal, SysStringLen(c.bstrVal)), std::u16string(u"a\0b", 3));
    EXPECT_EQ(PropVariantClear(&c), S_OK);
    EXPECT_EQ(PropVariantClear(&v), S_OK);

    v.vt = VT_LPWSTR;
    // Eight bytes hold the three letters and the NUL at two bytes each.
    v.pwszVal = static_cast<LPWSTR>(CoTaskMemAlloc(8));
    std::memcpy(v.pwszVal, u"eng", 8);
    ASSERT_EQ(PropVariantCopy(&c, &v), S_OK);
    EXPECT_NE(c.pwszVal, v.pwszVal);
    EXPECT_EQ(std::u16string(c.pwszVal), u"eng");
    EXPECT_EQ(PropVariantClear(&c), S_OK);
    EXPECT_EQ(PropVariantClear(&v), S_OK);

    v.vt = VT_CLSID;
    v.puuid = static_cast<GUID*>(CoTaskMemAlloc(sizeof(GUID)));
    *v.puuid = IID_IUnknown;
    ASSERT_EQ(PropVariantCopy(&c, &v), S_OK);
    EXPECT_NE(c.puuid, v.puuid);
    EXPECT_TRUE(*c.puuid == IID_IUnknown);
    EXPECT_EQ(PropVariantClear(&c), S_OK);
    EXPECT_EQ(PropVariantClear(&v), S_OK);

    v.vt = VT_BLOB;
    // The blob is reached through the counted byte array member, so the count is in bytes.
    v.caub.cElems = 3;
    v.caub.pElems = static_cast<BYTE*>(CoTaskMemAlloc(3));
    std::memcpy(v.caub.pElems, "\x01\x02\x03", 3);
    ASSERT_EQ(PropVariantCopy(&c, &v), S_OK);
    EXPECT_NE(c.caub.pElems, v.caub.pElems);
    EXPECT_EQ(c.caub.cElems, 3u);
    EXPECT_EQ(std::memcmp(c.caub.pElems, "\x01\x02\x03", 3), 0);
    EXPECT_EQ(PropVariantClear(&c), S_OK);
    EXPECT_EQ(PropVariantClear(&v), S_OK);
}

TEST(PropVariant, InterfaceReferencesAreCountedAndReleased) {
    Counted object;
    PROPVARIANT v;
    PropVariantInit(&v);
    v.vt = VT_UNKNOWN;
    v.punkVal = &object;  // takes the initial reference
    PROPVARIANT c;
    // The copy shares the object and adds a reference, giving 2. Clearing the copy brings it to 1,
    // and clearing the original gives up the initial one, leaving 0.
    ASSERT_EQ(PropVariantCopy(&c, &v), S_OK);
    EXPECT_EQ(object.refs, 2u);
    EXPECT_EQ(PropVariantClear(&c), S_OK);
    EXPECT_EQ(object.refs, 1u);
    EXPECT_EQ(c.vt, VT_EMPTY);
    EXPECT_EQ(PropVariantClear(&v), S_OK);
    EXPECT_EQ(object.refs, 0u);
}

TEST(PropVariant, UnknownTypesAreRefused) {
    PROPVARIANT v;
    PropVariantInit(&v);
    v.vt = 0x7FF;
    PROPVARIANT c;
    EXPECT_HR(TQ_HR(0x80020008), PropVariantCopy(&c, &v));
    // Even a refused copy leaves its target as a valid empty value, not as uninitialised memory.
    EXPECT_EQ(c.vt, VT_EMPTY);
    EXPECT_HR(TQ_HR(0x80020008), PropVariantClear(&v));
    EXPECT_HR(E_INVALIDARG, PropVariantClear(nullptr));
}

}  // namespace
