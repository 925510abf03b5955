// SPDX-License-Identifier: LGPL-2.1-or-later
// The attribute store behind every framework object, through MFCreateAttributes.
#include "MfTestSupport.h"

#include <cstring>

namespace {

// Exercises the typed key and value store that MFCreateAttributes returns: reading and writing by
// type, copying values out, reference counts, item order, comparison and error codes. Each test
// builds fresh stores, so no state passes between them. A shared table holds one setter per
// attribute type, all writing to the same key, and a helper then tries the typed getters on that
// key. The remaining tests take up what the table cannot show, such as buffer sizes, ownership and
// matching between two stores.
TQ_DEFINE_GUID(kKey1, 0x11111111, 0x1111, 0x1111, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11);
TQ_DEFINE_GUID(kKey2, 0x22222222, 0x2222, 0x2222, 0x22, 0x22, 0x22, 0x22, 0x22, 0x22, 0x22, 0x22);
// Serves as the stored GUID value, and in the copy test also as a third key.
TQ_DEFINE_GUID(kValueGuid, 0x12345678, 0x9abc, 0xdef0, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08);

// The 4 is only an initial capacity. A failure is recorded without stopping, since a fatal gtest
// check cannot be used in a function that returns a value.
ComPtr<IMFAttributes> NewStore() {
    ComPtr<IMFAttributes> a;
    EXPECT_HR(S_OK, MFCreateAttributes(a.GetAddressOf(), 4));
    return a;
}

// One row per type: set through the typed setter, read back through every getter.
struct TypeCase {
    const char* name;
    MF_ATTRIBUTE_TYPE type;
    // A plain function pointer, so the lambdas in the table can capture nothing and take their
    // values from constants.
    HRESULT (*set)(IMFAttributes*);
};

// Has letters outside ASCII, so lengths in UTF-16 units and in bytes differ: 11 units, but 13
// bytes in UTF-8.
const std::u16string kText = u"Tarquen \u00e9t\u00e9";
// The zero in the middle would expose code that handled a blob as terminated text and stopped
// after three bytes.
const UINT8 kBlob[] = {1, 2, 3, 0, 5};

// Row order matters to CopyAllItemsReplacesTheDestination: it applies the rows to one store, and
// as they share kKey1 the last row's interface value is what remains.
const TypeCase kTypes[] = {
    {"uint32", MF_ATTRIBUTE_UINT32, [](IMFAttributes* a) { return a->SetUINT32(kKey1, 0xDEADBEEF); }},
    {"uint64", MF_ATTRIBUTE_UINT64, [](IMFAttributes* a) { return a->SetUINT64(kKey1, (1920ull << 32) | 1080); }},
    {"double", MF_ATTRIBUTE_DOUBLE, [](IMFAttributes* a) { return a->SetDouble(kKey1, 2.5); }},
    {"guid", MF_ATTRIBUTE_GUID, [](IMFAttributes* a) { return a->SetGUID(kKey1, kValueGuid); }},
    {"string", MF_ATTRIBUTE_STRING, [](IMFAttributes* a) { return a->SetString(kKey1, kText.c_str()); }},
    {"blob", MF_ATTRIBUTE_BLOB, [](IMFAttributes* a) { return a->SetBlob(kKey1, kBlob, sizeof kBlob); }},
    {"unknown", MF_ATTRIBUTE_IUNKNOWN,
     [](IMFAttributes* a) {
         ComPtr<IMFAttributes> inner;
         MFCreateAttributes(inner.GetAddressOf(), 0);
         // The local reference ends on return, so from then on the store's own reference is what
         // keeps the inner object alive.
         return a->SetUnknown(kKey1, inner.Get());
     }},
};

// What each typed getter answers for a value of `type`: S_OK for its own type,
// MF_E_INVALIDTYPE for any other.
void ExpectGettersFor(IMFAttributes* a, MF_ATTRIBUTE_TYPE type) {
    // For a stored UINT32, for example, GetUINT32 must give S_OK while GetUINT64 must give
    // MF_E_INVALIDTYPE: the store does not convert, even to a wider type.
    auto want = [type](MF_ATTRIBUTE_TYPE t) { return t == type ? S_OK : MF_E_INVALIDTYPE; };
    UINT32 u32 = 0;
    UINT64 u64 = 0;
    double d = 0;
    GUID g{};
    UINT32 size = 0;
    EXPECT_HR(want(MF_ATTRIBUTE_UINT32), a->GetUINT32(kKey1, &u32));
    EXPECT_HR(want(MF_ATTRIBUTE_UINT64), a->GetUINT64(kKey1, &u64));
    EXPECT_HR(want(MF_ATTRIBUTE_DOUBLE), a->GetDouble(kKey1, &d));
    EXPECT_HR(want(MF_ATTRIBUTE_GUID), a->GetGUID(kKey1, &g));
    // Strings and blobs are probed through their size getters, which need no buffer. Their
    // contents are compared in the tests for strings and blobs.
    EXPECT_HR(want(MF_ATTRIBUTE_STRING), a->GetStringLength(kKey1, &size));
    EXPECT_HR(want(MF_ATTRIBUTE_BLOB), a->GetBlobSize(kKey1, &size));
    ComPtr<IUnknown> unk;
    EXPECT_HR(want(MF_ATTRIBUTE_IUNKNOWN),
              a->GetUnknown(kKey1, IID_IUnknown, reinterpret_cast<void**>(unk.GetAddressOf())));
    // The expected values repeat those written by the setters in kTypes, so the two must be
    // changed together.
    if (type == MF_ATTRIBUTE_UINT32) {
        EXPECT_EQ(0xDEADBEEFu, u32);
    } else if (type == MF_ATTRIBUTE_UINT64) {
        EXPECT_EQ((1920ull << 32) | 1080, u64);
    } else if (type == MF_ATTRIBUTE_DOUBLE) {
        EXPECT_EQ(2.5, d);
    } else if (type == MF_ATTRIBUTE_GUID) {
        EXPECT_TRUE(g == kValueGuid);
    }
}

}  // namespace

TEST(AttributeStore, EachTypeReadsBackOnlyThroughItsOwnGetter) {
    for (const TypeCase& c : kTypes) {
        SCOPED_TRACE(c.name);
        auto a = NewStore();
        ASSERT_HR(S_OK, c.set(a.Get()));
        MF_ATTRIBUTE_TYPE type{};
        EXPECT_HR(S_OK, a->GetItemType(kKey1, &type));
        EXPECT_EQ(c.type, type);
        ExpectGettersFor(a.Get(), c.type);
        // The same value through the variant form.
        PROPVARIANT pv{};
        ASSERT_HR(S_OK, a->GetItem(kKey1, &pv));
        // The cast works because the attribute type constants are defined with the values of the
        // matching variant types, such as VT_UI4 for UINT32.
        EXPECT_EQ(static_cast<VARTYPE>(c.type), pv.vt);
        BOOL same = FALSE;
        EXPECT_HR(S_OK, a->CompareItem(kKey1, pv, &same));
        EXPECT_TRUE(same);
        // For strings, blobs and interfaces the variant owns memory or a reference that must be
        // given back; for plain numbers this only resets it.
        PropVariantClear(&pv);
    }
}

TEST(AttributeStore, MissingKeyIsNotFoundForEveryGetter) {
    auto a = NewStore();
    // Starts at a value other than zero, so that a getter which cleared its output on failure
    // would be noticed.
    UINT32 u32 = 7;
    UINT64 u64 = 0;
    double d = 0;
    GUID g{};
    WCHAR buf[4];
    LPWSTR text = nullptr;
    UINT8* blob = nullptr;
    UINT32 size = 0;
    MF_ATTRIBUTE_TYPE type{};
    EXPECT_HR(MF_E_ATTRIBUTENOTFOUND, a->GetUINT32(kKey1, &u32));
    EXPECT_EQ(7u, u32) << "a failed read leaves the output alone";
    EXPECT_HR(MF_E_ATTRIBUTENOTFOUND, a->GetUINT64(kKey1, &u64));
    EXPECT_HR(MF_E_ATTRIBUTENOTFOUND, a->GetDouble(kKey1, &d));
    EXPECT_HR(MF_E_ATTRIBUTENOTFOUND, a->GetGUID(kKey1, &g));
    EXPECT_HR(MF_E_ATTRIBUTENOTFOUND, a->GetString(kKey1, buf, 4, &size));
    EXPECT_HR(MF_E_ATTRIBUTENOTFOUND, a->GetAllocatedString(kKey1, &text, &size));
    EXPECT_EQ(nullptr, text);
    EXPECT_HR(MF_E_ATTRIBUTENOTFOUND, a->GetAllocatedBlob(kKey1, &blob, &size));
    EXPECT_HR(MF_E_ATTRIBUTENOTFOUND, a->GetItemType(kKey1, &type));
    // The variant is optional, so a null one is no pointer error and the missing key is still what
    // gets reported.
    EXPECT_HR(MF_E_ATTRIBUTENOTFOUND, a->GetItem(kKey1, nullptr));
}

TEST(AttributeStore, StringsCopyOutWithTheirLengthAndBufferCheck) {
    auto a = NewStore();
    ASSERT_HR(S_OK, a->SetString(kKey1, kText.c_str()));
    UINT32 length = 0;
    EXPECT_HR(S_OK, a->GetStringLength(kKey1, &length));
    // The length leaves out the terminator: 11 for this text.
    EXPECT_EQ(kText.size(), length);

    LPWSTR text = nullptr;
    length = 0;
    ASSERT_HR(S_OK, a->GetAllocatedString(kKey1, &text, &length));
    ASSERT_NE(nullptr, text);
    EXPECT_EQ(kText, std::u16string(text));
    EXPECT_EQ(kText.size(), length);
    text[0] = u'X';  // the caller's own copy
    CoTaskMemFree(text);
    EXPECT_EQ("T", StringAttribute(a.Get(), kKey1).substr(0, 1)) << "the store keeps its own text";

    // Room for 12 units, the 11 of the text and its terminator, is the smallest buffer accepted.
    // The one below has 11 and is refused, not filled with cut text.
    std::vector<WCHAR> exact(kText.size() + 1);
    EXPECT_HR(S_OK, a->GetString(kKey1, exact.data(), static_cast<UINT32>(exact.size()), &length));
    EXPECT_EQ(kText, std::u16string(exact.data()));
    std::vector<WCHAR> small(kText.size());  // no room for the terminator
    EXPECT_HR(HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER),
              a->GetString(kKey1, small.data(), static_cast<UINT32>(small.size()), &length));
}

TEST(AttributeStore, BlobsReportTheirSizeAndRefuseSmallBuffers) {
    auto a = NewStore();
    ASSERT_HR(S_OK, a->SetBlob(kKey1, kBlob, sizeof kBlob));
    // An empty blob is a stored value: its key is found and its size is 0, unlike a missing key.
    ASSERT_HR(S_OK, a->SetBlob(kKey2, kBlob, 0));
    struct {
        const GUID* key;
        UINT32 size;
    } cases[] = {{&kKey1, sizeof kBlob}, {&kKey2, 0}};
    for (const auto& c : cases) {
        // Preset to 99 so that the size 0 expected for the empty blob has to be written by the
        // call.
        UINT32 size = 99;
        EXPECT_HR(S_OK, a->GetBlobSize(*c.key, &size));
        EXPECT_EQ(c.size, size);
        UINT8* copy = nullptr;
        ASSERT_HR(S_OK, a->GetAllocatedBlob(*c.key, &copy, &size));
        EXPECT_EQ(c.size, size);
        EXPECT_EQ(0, std::memcmp(copy, kBlob, size));
        CoTaskMemFree(copy);
    }
    UINT8 buf[sizeof kBlob] = {};
    UINT32 got = 0;
    EXPECT_HR(S_OK, a->GetBlob(kKey1, buf, sizeof buf, &got));
    EXPECT_EQ(0, std::memcmp(buf, kBlob, sizeof buf));
    // Four bytes for a blob of five. A blob has no terminator, so the exact size above is enough.
    EXPECT_HR(HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER), a->GetBlob(kKey1, buf, sizeof buf - 1, &got));
}

// Follows the count of one object: 1 on creation, 2 once stored, 3 while read back, 1 after the
// value is replaced, 2 when stored under the other key, and 1 when the store is gone.
TEST(AttributeStore, InterfaceValuesHoldOneReference) {
    auto a = NewStore();
    ComPtr<IMFAttributes> inner;
    ASSERT_HR(S_OK, MFCreateAttributes(inner.GetAddressOf(), 0));
    ASSERT_EQ(1u, RefCount(inner.Get()));
    ASSERT_HR(S_OK, a->SetUnknown(kKey1, inner.Get()));
    EXPECT_EQ(2u, RefCount(inner.Get()));
    {
        // Lives in its own block so that its reference is gone before the next counts; otherwise
        // the check after the replacement would see 2.
        ComPtr<IMFAttributes> back;
        EXPECT_HR(S_OK, a->GetUnknown(kKey1, IID_IMFAttributes, reinterpret_cast<void**>(back.GetAddressOf())));
        EXPECT_EQ(inner.Get(), back.Get());
        EXPECT_EQ(3u, RefCount(inner.Get()));
        ComPtr<IMFMediaType> wrong;
        // The value is of interface type, so this is no type error: the stored object is asked for
        // an interface it does not have.
        EXPECT_HR(E_NOINTERFACE,
                  a->GetUnknown(kKey1, IID_IMFMediaType, reinterpret_cast<void**>(wrong.GetAddressOf())));
    }
    ASSERT_HR(S_OK, a->SetUINT32(kKey1, 1));  // replacing the value releases the interface
    EXPECT_EQ(1u, RefCount(inner.Get()));
    ASSERT_HR(S_OK, a->SetUnknown(kKey2, inner.Get()));
    a.Reset();
    EXPECT_EQ(1u, RefCount(inner.Get())) << "the store released its reference when it went";
}

TEST(AttributeStore, ItemsKeepTheOrderTheyWereFirstSetIn) {
    auto a = NewStore();
    a->SetUINT32(kKey2, 2);
    a->SetUINT32(kKey1, 1);
    // The count stays at 2 and kKey2 keeps index 0, now with the value 3.
    a->SetUINT32(kKey2, 3);  // overwrites in place
    UINT32 count = 0;
    EXPECT_HR(S_OK, a->GetCount(&count));
    ASSERT_EQ(2u, count);
    GUID key{};
    PROPVARIANT pv{};
    EXPECT_HR(S_OK, a->GetItemByIndex(0, &key, &pv));
    EXPECT_TRUE(key == kKey2);
    EXPECT_EQ(3u, pv.ulVal);
    // With two items the valid indexes are 0 and 1, so 2 is the first one out of range.
    EXPECT_HR(E_INVALIDARG, a->GetItemByIndex(2, &key, nullptr));
    EXPECT_HR(S_OK, a->DeleteItem(kKey2));
    // Deleting closes the gap: kKey1 moves from index 1 to 0. The null variant asks for the key
    // alone.
    EXPECT_HR(S_OK, a->GetItemByIndex(0, &key, nullptr));
    EXPECT_TRUE(key == kKey1);
}

TEST(AttributeStore, CopyAllItemsReplacesTheDestination) {
    auto from = NewStore();
    auto to = NewStore();
    for (const TypeCase& c : kTypes) {
        if (c.type == MF_ATTRIBUTE_UINT32) continue;
        c.set(from.Get());  // kKey1 ends as the last type set
    }
    from->SetString(kKey2, kText.c_str());
    to->SetUINT32(kValueGuid, 5);  // not in the source: removed
    ASSERT_HR(S_OK, from->CopyAllItems(to.Get()));
    UINT32 count = 0;
    to->GetCount(&count);
    // Two items, kKey1 and kKey2. A copy that merged into the destination would leave three, with
    // kValueGuid still there.
    EXPECT_EQ(2u, count);
    EXPECT_EQ("Tarquen ", StringAttribute(to.Get(), kKey2).substr(0, 8));
    BOOL same = FALSE;
    EXPECT_HR(S_OK, from->Compare(to.Get(), MF_ATTRIBUTES_MATCH_ALL_ITEMS, &same));
    EXPECT_TRUE(same);
    // Replaces the copied string with a number, so the key sets still agree but one item differs
    // in type and value.
    to->SetUINT32(kKey2, 1);
    EXPECT_HR(S_OK, from->Compare(to.Get(), MF_ATTRIBUTES_MATCH_ALL_ITEMS, &same));
    EXPECT_FALSE(same);
}

// The small store has kKey1 and the big one has that same item plus kKey2. Matching our items
// needs each item of the calling store in the other, so small to big holds and big to small fails
// on kKey2; matching their items is the reverse. The smaller match starts from the store with
// fewer items whichever side calls, so it holds both ways.
TEST(AttributeStore, CompareByMatchType) {
    auto small = NewStore();
    auto big = NewStore();
    small->SetUINT32(kKey1, 1);
    big->SetUINT32(kKey1, 1);
    big->SetUINT32(kKey2, 2);
    struct {
        MF_ATTRIBUTES_MATCH_TYPE type;
        BOOL smallToBig;
        BOOL bigToSmall;
    } cases[] = {
        {MF_ATTRIBUTES_MATCH_OUR_ITEMS, TRUE, FALSE},  {MF_ATTRIBUTES_MATCH_THEIR_ITEMS, FALSE, TRUE},
        {MF_ATTRIBUTES_MATCH_ALL_ITEMS, FALSE, FALSE}, {MF_ATTRIBUTES_MATCH_INTERSECTION, TRUE, TRUE},
        {MF_ATTRIBUTES_MATCH_SMALLER, TRUE, TRUE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // Neither TRUE nor FALSE, so a call that left the result unwritten would fail the first
        // comparison.
        BOOL result = -1;
        EXPECT_HR(S_OK, small->Compare(big.Get(), c.type, &result));
        EXPECT_EQ(c.smallToBig, result);
        EXPECT_HR(S_OK, big->Compare(small.Get(), c.type, &result));
        EXPECT_EQ(c.bigToSmall, result);
    }
    big->SetUINT32(kKey1, 9);  // a shared key that differs fails every match
    BOOL result = TRUE;
    // An intersection match ignores kKey2, which only one store has, so the failure can come only
    // from kKey1, 1 against 9.
    EXPECT_HR(S_OK, small->Compare(big.Get(), MF_ATTRIBUTES_MATCH_INTERSECTION, &result));
    EXPECT_FALSE(result);
}

TEST(AttributeStore, VariantTypesOutsideTheStoreAreRefused) {
    auto a = NewStore();
    PROPVARIANT pv{};
    // A signed 32-bit integer is not one of the attribute types, and it is refused rather than
    // taken as the unsigned one.
    pv.vt = VT_I4;
    pv.lVal = 3;
    EXPECT_HR(MF_E_INVALIDTYPE, a->SetItem(kKey1, pv));
    pv.vt = VT_UI8;
    pv.uhVal = 42;
    // The refused call does not keep the key from being set afterwards. VT_UI8 is the variant form
    // of a UINT64 attribute, so the typed getter can read it.
    EXPECT_HR(S_OK, a->SetItem(kKey1, pv));
    UINT64 v = 0;
    EXPECT_HR(S_OK, a->GetUINT64(kKey1, &v));
    EXPECT_EQ(42u, v);
}

TEST(AttributeStore, NullOutArgumentsArePointerErrors) {
    auto a = NewStore();
    // The key exists, so the null output is the only reason for GetUINT32 to fail.
    a->SetUINT32(kKey1, 1);
    EXPECT_HR(E_POINTER, a->GetUINT32(kKey1, nullptr));
    EXPECT_HR(E_POINTER, a->GetCount(nullptr));
    EXPECT_HR(E_POINTER, a->SetString(kKey2, nullptr));
    EXPECT_HR(E_POINTER, MFCreateAttributes(nullptr, 0));
}
