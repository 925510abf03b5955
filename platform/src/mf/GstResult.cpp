#include "GstResult.h"

#include <mferror.h>

HRESULT ResultFromGstError(const GError* error) {
    if (!error) return E_FAIL;
    if (error->domain == GST_RESOURCE_ERROR) {
        switch (error->code) {
        case GST_RESOURCE_ERROR_NOT_FOUND: return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
        case GST_RESOURCE_ERROR_OPEN_READ:
        case GST_RESOURCE_ERROR_READ: return HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED);
        case GST_RESOURCE_ERROR_BUSY: return MF_E_VIDEO_RECORDING_DEVICE_INVALIDATED;
        default: return E_FAIL;
        }
    }
    if (error->domain == GST_STREAM_ERROR) {
        switch (error->code) {
        case GST_STREAM_ERROR_CODEC_NOT_FOUND: return MF_E_TOPO_CODEC_NOT_FOUND;
        case GST_STREAM_ERROR_TYPE_NOT_FOUND:
        case GST_STREAM_ERROR_WRONG_TYPE: return MF_E_UNSUPPORTED_FORMAT;
        case GST_STREAM_ERROR_DECODE:
        case GST_STREAM_ERROR_DEMUX: return MF_E_INVALID_FILE_FORMAT;
        default: return E_FAIL;
        }
    }
    return E_FAIL;
}
