// The library reads and draws into Qt's windows through an X connection of its own, so what Qt
// asked of the X server (a window created, moved or resized) must be done before the library looks.
#pragma once

// Returns once the X server has carried out every request Qt made so far.
void WaitForXServer();
