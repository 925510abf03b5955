// GStreamer failures as the framework's result codes, in one place.
#pragma once

#include <windows.h>

#include <gst/gst.h>

// The result code for an error a pipeline posted; E_FAIL for errors without a closer code.
HRESULT ResultFromGstError(const GError* error);
