// SPDX-License-Identifier: LGPL-2.1-or-later
// The frame snapshot behind TMfPlayer::SaveCurrentFrame, apart from the player so that it can be
// run on any display control. Host thread only.
#pragma once

#include <evr.h>

// Writes the display control's current image as a 32-bit BMP file named by fileName (converted to
// ANSI text). No display control, a failed GetCurrentImage, an image size of 0 or no image: nothing
// is written. Raises EInternalFailure when the file cannot be created or written (an empty name
// included), after the image buffer and the working picture have been released.
void SaveDisplayImage(IMFVideoDisplayControl* display, BSTR fileName);
