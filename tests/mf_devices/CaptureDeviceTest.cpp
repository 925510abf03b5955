// SPDX-License-Identifier: LGPL-2.1-or-later
// Capture devices through the test-only virtual device provider.
#include "MfTestSupport.h"
#include "platform/src/mf/MfInternal.h"

#include <algorithm>

namespace {

// Checks that capture devices can be listed, activated and opened by link, using virtual devices
// which the fixture registers before each test. The tests name a device kind in an attribute
// store, pass it to MFEnumDeviceSources and hold the returned array in a guard that frees it. From
// there a device becomes a media source, either by activating its array item or by handing its
// link to MFCreateDeviceSource. Expected names and minimum counts rest on the numbers registered
// in SetUp. Real devices of the machine may follow the virtual ones, so counts are checked as
// lower bounds.
struct DeviceArray {
    IMFActivate** items = nullptr;
    UINT32 count = 0;
    // The caller of MFEnumDeviceSources owns both the references and the array, so the items are
    // released before the memory that holds their pointers. The initial null and zero make this a
    // no-op when enumeration fails. Do not copy an instance: both copies would release the same
    // items.
    ~DeviceArray() {
        for (UINT32 i = 0; i < count; ++i) items[i]->Release();
        CoTaskMemFree(items);
    }
};

// Uses EXPECT rather than ASSERT because gtest's fatal checks return without a value and so need a
// void function. The 1 is an initial capacity, not a limit: DeviceSourceByLink adds a second key.
ComPtr<IMFAttributes> KindAttributes(const GUID& kind) {
    ComPtr<IMFAttributes> a;
    EXPECT_HR(S_OK, MFCreateAttributes(a.GetAddressOf(), 1));
    EXPECT_HR(S_OK, a->SetGUID(MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE, kind));
    return a;
}

class CaptureDeviceTest : public ::testing::Test {
protected:
    // Registering again for every test undoes the zero counts that
    // ALaterRegistrationReplacesTheCounts leaves behind.
    void SetUp() override {
        ASSERT_HR(S_OK, MFStartup(MF_VERSION, 0));
        TqTestRegisterVirtualDevices(2, 1);
    }
    // Runs after the test body has returned, so its ComPtr and DeviceArray locals have already let
    // go of their objects when the platform shuts down.
    void TearDown() override { EXPECT_HR(S_OK, MFShutdown()); }
};

}  // namespace

TEST_F(CaptureDeviceTest, VirtualDevicesComeFirstWithNamesAndLinks) {
    struct {
        GUID kind;
        // Cameras are identified by a symbolic link and microphones by an endpoint ID, so the key
        // to read depends on the kind.
        GUID linkKey;
        std::vector<std::string> names;
    } cases[] = {
        {MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE_VIDCAP_GUID,
         MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE_VIDCAP_SYMBOLIC_LINK,
         {"Tarquen Virtual Camera 1", "Tarquen Virtual Camera 2"}},
        {MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE_AUDCAP_GUID,
         MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE_AUDCAP_ENDPOINT_ID,
         {"Tarquen Virtual Microphone 1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.names.front());
        DeviceArray devices;
        ASSERT_HR(S_OK, MFEnumDeviceSources(KindAttributes(c.kind).Get(), &devices.items, &devices.count));
        ASSERT_GE(devices.count, c.names.size());
        std::vector<std::string> links;
        for (size_t i = 0; i < devices.count; ++i) {
            // A higher count would mean that something besides the array still holds the object,
            // and the guard's single Release would not free it.
            EXPECT_EQ(1u, RefCount(devices.items[i])) << "one reference, the caller's";
            GUID kind{};
            EXPECT_HR(S_OK, devices.items[i]->GetGUID(MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE, &kind));
            EXPECT_EQ(GuidText(c.kind), GuidText(kind));
            std::string link = StringAttribute(devices.items[i], c.linkKey);
            EXPECT_NE("<missing>", link);
            // Searches before adding, so each link is compared with those of all earlier devices,
            // real ones included.
            EXPECT_EQ(links.end(), std::find(links.begin(), links.end(), link)) << "links differ: " << link;
            links.push_back(link);
            if (i < c.names.size()) {
                EXPECT_EQ(c.names[i], StringAttribute(devices.items[i], MF_DEVSOURCE_ATTRIBUTE_FRIENDLY_NAME));
            }
        }
        // A second scan gives the same links in the same order.
        DeviceArray again;
        ASSERT_HR(S_OK, MFEnumDeviceSources(KindAttributes(c.kind).Get(), &again.items, &again.count));
        // Must stop the test on a mismatch, as the loop below indexes links by the second scan's
        // count.
        ASSERT_EQ(devices.count, again.count);
        for (size_t i = 0; i < again.count; ++i) EXPECT_EQ(links[i], StringAttribute(again.items[i], c.linkKey));
    }
}

// Follows one camera from activation through its descriptors to the media type, then through the
// internal interface to a GStreamer element, and finally to shutdown. The ASSERT checks guard
// pointers that the next steps dereference.
TEST_F(CaptureDeviceTest, ActivationGivesOneLiveSourceWithOneStream) {
    DeviceArray devices;
    ASSERT_HR(S_OK, MFEnumDeviceSources(KindAttributes(MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE_VIDCAP_GUID).Get(),
                                        &devices.items, &devices.count));
    ASSERT_GE(devices.count, 1u);
    ComPtr<IMFMediaSource> source, again;
    ASSERT_HR(S_OK,
              devices.items[0]->ActivateObject(IID_IMFMediaSource, reinterpret_cast<void**>(source.GetAddressOf())));
    ASSERT_HR(S_OK,
              devices.items[0]->ActivateObject(IID_IMFMediaSource, reinterpret_cast<void**>(again.GetAddressOf())));
    EXPECT_EQ(source.Get(), again.Get()) << "activated once";
    DWORD characteristics = 0;
    EXPECT_HR(S_OK, source->GetCharacteristics(&characteristics));
    // Compares the whole mask, so a seek or pause flag set beside the live one would fail too.
    EXPECT_EQ(MFMEDIASOURCE_IS_LIVE, characteristics);

    ComPtr<IMFPresentationDescriptor> pd;
    ASSERT_HR(S_OK, source->CreatePresentationDescriptor(pd.GetAddressOf()));
    DWORD count = 0;
    EXPECT_HR(S_OK, pd->GetStreamDescriptorCount(&count));
    ASSERT_EQ(1u, count);
    BOOL selected = FALSE;
    ComPtr<IMFStreamDescriptor> sd;
    ASSERT_HR(S_OK, pd->GetStreamDescriptorByIndex(0, &selected, sd.GetAddressOf()));
    EXPECT_TRUE(selected);
    ComPtr<IMFMediaTypeHandler> handler;
    ASSERT_HR(S_OK, sd->GetMediaTypeHandler(handler.GetAddressOf()));
    ComPtr<IMFMediaType> type;
    ASSERT_HR(S_OK, handler->GetCurrentMediaType(type.GetAddressOf()));
    GUID major{}, subtype{};
    EXPECT_HR(S_OK, type->GetMajorType(&major));
    EXPECT_HR(S_OK, type->GetGUID(MF_MT_SUBTYPE, &subtype));
    EXPECT_EQ(GuidText(MFMediaType_Video), GuidText(major));
    EXPECT_EQ(GuidText(MFVideoFormat_RGB32), GuidText(subtype));
    UINT64 size = 0;
    EXPECT_HR(S_OK, type->GetUINT64(MF_MT_FRAME_SIZE, &size));
    // The frame size packs the width into the high 32 bits and the height into the low 32, here
    // 640 by 480.
    EXPECT_EQ((640ull << 32) | 480, size);

    ComPtr<ITqMediaSourceInternal> facts;
    ASSERT_HR(S_OK, source.As(IID_ITqMediaSourceInternal, &facts));
    EXPECT_TRUE(facts->IsLive());
    EXPECT_FALSE(facts->IsSeekable());
    EXPECT_EQ(0u, facts->Duration());
    EXPECT_EQ("", facts->Uri());
    GstElement* element = facts->CreateDeviceElement();
    ASSERT_NE(nullptr, element);
    // A new GStreamer element normally has a floating reference. Sinking it makes the reference
    // this test's own, which the unref below gives back.
    gst_object_ref_sink(element);
    GstPad* pad = gst_element_get_static_pad(element, "src");
    EXPECT_NE(nullptr, pad) << "the element offers one src pad";
    // gst_element_get_static_pad returns a new reference, or null if there is no such pad, hence
    // the test before the unref.
    if (pad) gst_object_unref(pad);
    gst_object_unref(element);

    // Shutting down through the activation object must reach the source it created. The test's own
    // references keep that source alive, so it can still be asked and answer MF_E_SHUTDOWN.
    EXPECT_HR(S_OK, devices.items[0]->ShutdownObject());
    EXPECT_TRUE(facts->IsShutDown());
    EXPECT_HR(MF_E_SHUTDOWN, source->GetCharacteristics(&characteristics));
}

TEST_F(CaptureDeviceTest, DeviceSourceByLink) {
    DeviceArray devices;
    ASSERT_HR(S_OK, MFEnumDeviceSources(KindAttributes(MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE_VIDCAP_GUID).Get(),
                                        &devices.items, &devices.count));
    // The second camera is used, so a lookup that ignored the link and took the first device would
    // not be hidden by an empty list.
    ASSERT_GE(devices.count, 2u);
    LPWSTR link = nullptr;
    UINT32 length = 0;
    ASSERT_HR(S_OK, devices.items[1]->GetAllocatedString(MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE_VIDCAP_SYMBOLIC_LINK, &link,
                                                         &length));
    auto attributes = KindAttributes(MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE_VIDCAP_GUID);
    ASSERT_HR(S_OK, attributes->SetString(MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE_VIDCAP_SYMBOLIC_LINK, link));
    // Freed before the source is created, which works because the attribute store keeps its own
    // copy of the string.
    CoTaskMemFree(link);
    ComPtr<IMFMediaSource> source;
    ASSERT_HR(S_OK, MFCreateDeviceSource(attributes.Get(), source.GetAddressOf()));
    EXPECT_EQ(1u, RefCount(source.Get()));
    ComPtr<IMFPresentationDescriptor> pd;
    ASSERT_HR(S_OK, source->CreatePresentationDescriptor(pd.GetAddressOf()));
    DWORD count = 0;
    EXPECT_HR(S_OK, pd->GetStreamDescriptorCount(&count));
    EXPECT_EQ(1u, count);

    ASSERT_HR(S_OK, attributes->SetString(MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE_VIDCAP_SYMBOLIC_LINK, u"no such device"));
    // ReleaseAndGetAddressOf drops the source opened above, so the null check that follows shows
    // that the failed call stored nothing.
    EXPECT_HR(MF_E_NOT_FOUND, MFCreateDeviceSource(attributes.Get(), source.ReleaseAndGetAddressOf()));
    EXPECT_FALSE(source);
    // With the kind still set, only the link is absent. That gives MF_E_ATTRIBUTENOTFOUND, as
    // opposed to MF_E_NOT_FOUND for a link that matches no device.
    attributes->DeleteItem(MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE_VIDCAP_SYMBOLIC_LINK);
    EXPECT_HR(MF_E_ATTRIBUTENOTFOUND, MFCreateDeviceSource(attributes.Get(), source.ReleaseAndGetAddressOf()));
}

TEST_F(CaptureDeviceTest, KindMustBeNamed) {
    ComPtr<IMFAttributes> none;
    ASSERT_HR(S_OK, MFCreateAttributes(none.GetAddressOf(), 1));
    DeviceArray devices;
    EXPECT_HR(MF_E_ATTRIBUTENOTFOUND, MFEnumDeviceSources(none.Get(), &devices.items, &devices.count));
    // A well-formed GUID, but a major media type and not a device kind, so the value is refused
    // rather than reported as missing.
    EXPECT_HR(E_INVALIDARG,
              MFEnumDeviceSources(KindAttributes(MFMediaType_Audio).Get(), &devices.items, &devices.count));
    EXPECT_EQ(0u, devices.count);
    EXPECT_EQ(nullptr, devices.items);
}

TEST_F(CaptureDeviceTest, ALaterRegistrationReplacesTheCounts) {
    TqTestRegisterVirtualDevices(0, 0);
    DeviceArray devices;
    ASSERT_HR(S_OK, MFEnumDeviceSources(KindAttributes(MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE_VIDCAP_GUID).Get(),
                                        &devices.items, &devices.count));
    // An empty list passes, and so do real devices; only names with the virtual prefix, whatever
    // their number, are ruled out.
    for (UINT32 i = 0; i < devices.count; ++i)
        EXPECT_EQ(std::string::npos,
                  StringAttribute(devices.items[i], MF_DEVSOURCE_ATTRIBUTE_FRIENDLY_NAME).find("Tarquen Virtual"));
}
