// SPDX-License-Identifier: LGPL-2.1-or-later
// GStreamer failures as the framework's result codes, in one table (GstResult.cpp) for the two
// places that meet them: a session's pipeline, which posts errors on its bus, and the source
// resolver's discovery of a medium, whose failures all mean the medium cannot be read.
#pragma once

#include <windows.h>
#include <gst/gst.h>

enum class GstErrorSite { Pipeline, Discovery };

// The result code for error met at site; without a closer code, E_FAIL for a pipeline and
// MF_E_UNSUPPORTED_BYTESTREAM_TYPE for a discovery. Any thread.
HRESULT ResultFromGstError(const GError* error, GstErrorSite site);
