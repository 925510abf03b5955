// SPDX-License-Identifier: LGPL-2.1-or-later
// The friend of the engine's class in the suites that run the system's objects.
#pragma once

#include "MF_Unit/MfPlayerClass.h"

// The player's steps and fields, for the suites that run the system's objects: the friend the
// engine's header names.
struct TMfPlayerProbe {
    // Keeps a plain pointer and takes no reference, so the player must outlive the probe.
    explicit TMfPlayerProbe(TMfPlayer* p) : p(p) {}
    TMfPlayer* p;

    // The steps of the chains.
    void SetState(TPlayerState state) { p->SetState(state); }
    // The probe adds no checks or ordering of its own to these steps; a suite that calls one
    // directly must first bring the player to the state that step expects.
    void Reset() { p->Reset(); }
    BOOL Stop() { return p->Stop(); }
    HRESULT CloseSession() { return p->CloseSession(); }
    HRESULT CreateSession() { return p->CreateSession(); }
    HRESULT OnTopologyReady() { return p->OnTopologyReady(); }
    HRESULT OpenFile(HWND video, LPCWSTR name) { return p->OpenFile(video, name); }
    // The topology comes back through the caller's smart pointer, passed on by reference, while
    // the result code is returned unchanged.
    HRESULT CreatePlaybackTopology(IMFMediaSource* source, IMFPresentationDescriptor* descriptor, HWND video,
                                   ComPtr<IMFTopology>& topology) {
        return p->CreatePlaybackTopology(source, descriptor, video, topology);
    }
    HRESULT AddStreamBranch(IMFTopology* topology, IMFMediaSource* source, IMFPresentationDescriptor* descriptor,
                            DWORD index, HWND video) {
        return p->AddStreamBranch(topology, source, descriptor, index, video);
    }
    HRESULT OpenCaptureDevice(HWND video, INT32 deviceNumber) { return p->OpenCaptureDevice(video, deviceNumber); }
    HRESULT CreateCaptureSource(LPCWSTR link, ComPtr<IMFMediaSource>& source) {
        return p->CreateCaptureSource(link, source);
    }
    BOOL Play() { return p->Play(); }
    BOOL Pause() { return p->Pause(); }
    HRESULT StartAt(UINT64 position) { return p->StartAt(position); }
    HRESULT CommitRate(BOOL thin, float rate) { return p->CommitRate(thin, rate); }

    // The fields.
    LONG RefCount() const { return p->FRefCount; }
    BOOL MediaLoaded() const { return p->FMediaLoaded; }
    // Returned by reference, so a held result follows later changes to the player's field; copy it
    // to compare before and after.
    const std::string& FileName() const { return p->FFileName; }
    UINT32 SessionCaps() const { return p->FSessionCaps; }
    HWND VideoWindow() const { return p->FVideoWindow; }
    // The player's own handle, not a duplicate, so a test may wait on it but must not close it.
    HANDLE CloseEvent() const { return p->FCloseEvent; }
    float CurrentRate() const { return p->FCurrentRate; }
    float RequestedRate() const { return p->FRequestedRate; }
    uint8_t PlayMode() const { return p->FPlayMode; }
    // Asks the player's method instead of reading FChannelVolumes, the field that
    // ApplyStoredLevels uses.
    TFloatArray ChannelVolumes() const { return p->ChannelVolumes(); }
    // This and the interface getters below hand out the held pointer without adding a reference; a
    // test that keeps one past a reset or close must take its own.
    IMFMediaSession* Session() const { return p->FSession.Get(); }
    IMFMediaSource* Source() const { return p->FSource.Get(); }
    IMFPresentationClock* Clock() const { return p->FClock.Get(); }
    IMFVideoDisplayControl* VideoDisplay() const { return p->FVideoDisplay.Get(); }
    IMFAudioStreamVolume* AudioVolume() const { return p->FAudioVolume.Get(); }
    IMFRateSupport* RateSupport() const { return p->FRateSupport.Get(); }
    IMFRateControl* RateControl() const { return p->FRateControl.Get(); }
    const TStreamContentsArray& Streams() const { return p->FStreams; }
    // Hands an empty pointer to the player's Exchange instead of assigning the field directly.
    void DropSession() { p->Exchange(p->FSession, {}); }
    void DropRateControl() { p->Exchange(p->FRateControl, {}); }
    // Writes the count alone; the probe does not resize or reapply the stored volumes to match.
    void SetChannelCount(UINT32 n) { p->FChannelCount = n; }
    void ApplyStoredLevels() { p->ApplyChannelVolumes(p->FChannelVolumes); }
};
