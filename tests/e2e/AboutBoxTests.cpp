// SPDX-License-Identifier: LGPL-2.1-or-later
// The About box through its export: shown for the owner window, closed by the window manager's
// close request, with result 1.
#include "E2eHost.h"
#include "XTestHelpers.h"

TEST_F(E2e, AboutBoxClosesWithOne) {
    int32_t result = 12345;
    std::thread box([&] { result = Tarquen().ShowAboutBox(); });
    Window dialog = tqtest::FindWindowByTitle(display_, "About Tarquen", 5000);
    EXPECT_NE(dialog, 0u) << "the box did not appear";
    if (dialog) tqtest::SendDeleteWindow(display_, dialog);
    box.join();
    EXPECT_EQ(result, 1);
}
