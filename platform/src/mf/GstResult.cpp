// SPDX-License-Identifier: LGPL-2.1-or-later
#include "GstResult.h"

#include <mferror.h>

namespace {

// Translates GStreamer errors into framework result codes by table lookup. RowOf scans kRows for
// the row whose domain and code both match, and falls back to kOtherwise. ResultFromGstError then
// picks the pipeline or discovery column by the site, so one error can yield two different codes.
struct GstErrorRow {
    // A function rather than a quark value, because GLib assigns quarks at run time and they
    // cannot be compile-time constants.
    GQuark (*domain)();
    gint code;
    HRESULT pipeline;
    HRESULT discovery;
};

// For example, GST_RESOURCE_ERROR_NOT_AUTHORIZED gives E_FAIL from a pipeline but E_ACCESSDENIED
// from discovery. A new row must fill both columns.
const GstErrorRow kRows[] = {
    {gst_resource_error_quark, GST_RESOURCE_ERROR_NOT_FOUND, HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND),
     HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)},
    {gst_resource_error_quark, GST_RESOURCE_ERROR_NOT_AUTHORIZED, E_FAIL, E_ACCESSDENIED},
    {gst_resource_error_quark, GST_RESOURCE_ERROR_OPEN_READ, HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED),
     MF_E_UNSUPPORTED_BYTESTREAM_TYPE},
    {gst_resource_error_quark, GST_RESOURCE_ERROR_READ, HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED),
     MF_E_UNSUPPORTED_BYTESTREAM_TYPE},
    {gst_resource_error_quark, GST_RESOURCE_ERROR_BUSY, MF_E_VIDEO_RECORDING_DEVICE_INVALIDATED,
     MF_E_UNSUPPORTED_BYTESTREAM_TYPE},
    {gst_stream_error_quark, GST_STREAM_ERROR_CODEC_NOT_FOUND, MF_E_TOPO_CODEC_NOT_FOUND,
     MF_E_UNSUPPORTED_BYTESTREAM_TYPE},
    {gst_stream_error_quark, GST_STREAM_ERROR_TYPE_NOT_FOUND, MF_E_UNSUPPORTED_FORMAT,
     MF_E_UNSUPPORTED_BYTESTREAM_TYPE},
    {gst_stream_error_quark, GST_STREAM_ERROR_WRONG_TYPE, MF_E_UNSUPPORTED_FORMAT, MF_E_UNSUPPORTED_BYTESTREAM_TYPE},
    {gst_stream_error_quark, GST_STREAM_ERROR_DECODE, MF_E_INVALID_FILE_FORMAT, MF_E_UNSUPPORTED_BYTESTREAM_TYPE},
    {gst_stream_error_quark, GST_STREAM_ERROR_DEMUX, MF_E_INVALID_FILE_FORMAT, MF_E_UNSUPPORTED_BYTESTREAM_TYPE},
};
// Any other error, or none.
const GstErrorRow kOtherwise = {nullptr, 0, E_FAIL, MF_E_UNSUPPORTED_BYTESTREAM_TYPE};

const GstErrorRow& RowOf(const GError* error) {
    // A null error gets the same fallback as an unlisted one, so callers need not check first.
    if (!error) return kOtherwise;
    for (const GstErrorRow& row : kRows)
        if (error->domain == row.domain() && error->code == row.code) return row;
    return kOtherwise;
}

}  // namespace

HRESULT ResultFromGstError(const GError* error, GstErrorSite site) {
    const GstErrorRow& row = RowOf(error);
    return site == GstErrorSite::Pipeline ? row.pipeline : row.discovery;
}
