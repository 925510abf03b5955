// SPDX-License-Identifier: LGPL-2.1-or-later
// The resolution of a URL into the object the source resolver makes for it, bounded.
//
// The resolver's synchronous call cannot be bounded nor left: a source that does not answer (a
// damaged file, a server that accepts and says nothing) held the host's thread for as long as the
// framework took, minutes on some files. And while the call runs, the framework's threads may send
// the thread messages (the captions of the player's callback) that nobody answers. So the
// resolution is asynchronous: the calling thread waits for it answering sent messages, and a
// resolution that has not ended after kResolutionBoundMs is cancelled; what it makes afterwards is
// shut down unused.
#pragma once

#include <ComPtr.h>
#include <mfidl.h>

// How long a source may take to be made.
constexpr DWORD kResolutionBoundMs = 10000;

// The media source the resolver makes of url (MF_RESOLUTION_MEDIASOURCE), into object; the
// resolver's result, E_POINTER for no URL, or MF_E_OPERATION_CANCELLED when it took longer than
// the bound. Any thread.
HRESULT ResolveMediaSource(IMFSourceResolver* resolver, LPCWSTR url, ComPtr<IUnknown>& object);
