// SPDX-License-Identifier: LGPL-2.1-or-later
// The video renderer's identifiers (IID_IMFVideoDisplayControl, MR_VIDEO_RENDER_SERVICE) are
// declared by evr.h and defined by no import library of the toolchain that also holds the
// framework's: this file defines them. The identifiers of mfidl.h come from libmfuuid.
#include <initguid.h>
#include <evr.h>
#include <mfidl.h>
