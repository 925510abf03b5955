// SPDX-License-Identifier: LGPL-2.1-or-later
// The pure geometry of the video renderer and the DIB copy, compiled in from their sources.
#include <gtest/gtest.h>

#include <ostream>

#include "platform/src/mf/render/VideoPlacement.cpp"

using namespace tq::render;

// Lets GoogleTest print a RECT's edges in a failure. It stands at global scope, beside RECT, so
// that argument-dependent lookup finds it from inside the testing namespace.
static std::ostream& operator<<(std::ostream& os, const RECT& r) {
    return os << "{" << r.left << "," << r.top << "," << r.right << "," << r.bottom << "}";
}
// RECT is a plain C struct with no equality of its own, which EXPECT_EQ needs.
static bool operator==(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

struct PlacementCase {
    const char* what;
    // The frame size in pixels, then the pixel aspect ratio as a fraction. For 720x576 at 64:45
    // the shown shape is 720*64 to 576*45, or 46080:25920, which is 16:9. In a 640x480 destination
    // that gives a height of 360 and bars of 60.
    int w, h, parN, parD;
    RECT dest;
    // A word of flags: 1 keeps the picture's shape, 2 keeps the shape of the pixel grid without
    // the aspect ratio, 4 widens the result to the whole width, and 0 stretches.
    DWORD mode;
    // Edges, not a size, in the same coordinates as dest. An empty input still has a defined
    // answer: a rectangle of no size at the destination's top left corner, such as {10,10,10,10}.
    RECT expected;
};

// GoogleTest picks this up to show the case's description in place of the raw bytes of the struct.
static void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.what; }

class PicturePlacementTest : public testing::TestWithParam<PlacementCase> {};

TEST_P(PicturePlacementTest, PlacesThePicture) {
    const PlacementCase& c = GetParam();
    // The whole frame is the source here; cropping is tested on its own through SourcePixels.
    RECT got = PicturePlacement(PixelRect{0, 0, c.w, c.h}, c.parN, c.parD, c.dest, c.mode);
    EXPECT_EQ(c.expected, got) << c.what;
}

// The fitted side is rounded and the rest split evenly. In the last case a 4:3 frame 50 high would
// be 66.67 wide, rounded to 67; (101 - 67) / 2 is 17, so the edges are 17 and 84. In pixel mode
// 720x576 is 5:4, so 480 high gives 600 wide and bars of 20. With flags 6 in 400x480 the grid fits
// 400x320, leaving 80 above and below.
INSTANTIATE_TEST_SUITE_P(
    Modes, PicturePlacementTest,
    testing::Values(
        PlacementCase{"4:3 in 16:9, stretch", 640, 480, 1, 1, {0, 0, 640, 360}, 0, {0, 0, 640, 360}},
        PlacementCase{
            "4:3 in 16:9, picture: pillarbox 80 each side", 640, 480, 1, 1, {0, 0, 640, 360}, 1, {80, 0, 560, 360}},
        PlacementCase{"16:9 in 4:3, picture: letterbox 60 top and bottom",
                      640,
                      360,
                      1,
                      1,
                      {0, 0, 640, 480},
                      1,
                      {0, 60, 640, 420}},
        PlacementCase{"same aspect fills", 320, 240, 1, 1, {0, 0, 640, 480}, 1, {0, 0, 640, 480}},
        PlacementCase{
            "offset destination keeps its origin", 640, 480, 1, 1, {100, 50, 420, 410}, 1, {100, 110, 420, 350}},
        PlacementCase{
            "anamorphic 720x576 PAR 16:15 shows 4:3", 720, 576, 16, 15, {0, 0, 800, 600}, 1, {0, 0, 800, 600}},
        PlacementCase{
            "anamorphic PAR 64:45 shows 16:9 letterboxed", 720, 576, 64, 45, {0, 0, 640, 480}, 1, {0, 60, 640, 420}},
        PlacementCase{
            "pixel mode ignores PAR: 5:4 grid pillarboxed", 720, 576, 64, 45, {0, 0, 640, 480}, 2, {20, 0, 620, 480}},
        PlacementCase{
            "pixel mode, square pixels like picture mode", 640, 480, 1, 1, {0, 0, 640, 360}, 2, {80, 0, 560, 360}},
        PlacementCase{"non-linear stretch draws like stretch", 640, 480, 1, 1, {0, 0, 640, 360}, 4, {0, 0, 640, 360}},
        // Words of flags: 2 beside 1 changes nothing, 4 widens what 1 or 2 keep to the whole width.
        PlacementCase{"picture and pixel: as picture", 720, 576, 64, 45, {0, 0, 640, 480}, 3, {0, 60, 640, 420}},
        PlacementCase{"picture and non-linear: no pillarbox", 640, 480, 1, 1, {0, 0, 640, 360}, 5, {0, 0, 640, 360}},
        PlacementCase{
            "picture and non-linear: the letterbox stays", 640, 360, 1, 1, {0, 0, 640, 480}, 5, {0, 60, 640, 420}},
        PlacementCase{"pixel and non-linear: the grid's height, the whole width",
                      720,
                      576,
                      64,
                      45,
                      {0, 0, 640, 480},
                      6,
                      {0, 0, 640, 480}},
        PlacementCase{"pixel and non-linear in a tall destination: letterboxed by the grid",
                      720,
                      576,
                      64,
                      45,
                      {0, 0, 400, 480},
                      6,
                      {0, 80, 400, 400}},
        PlacementCase{"all three: as picture and non-linear", 720, 576, 64, 45, {0, 0, 640, 480}, 7, {0, 60, 640, 420}},
        PlacementCase{
            "all three in a wide destination: whole width", 640, 480, 1, 1, {10, 20, 650, 380}, 7, {10, 20, 650, 380}},
        PlacementCase{"empty destination", 640, 480, 1, 1, {10, 10, 10, 200}, 1, {10, 10, 10, 10}},
        PlacementCase{"empty frame", 0, 0, 1, 1, {0, 0, 640, 360}, 1, {0, 0, 0, 0}},
        PlacementCase{"odd fit rounds, stays centred", 640, 480, 1, 1, {0, 0, 101, 50}, 1, {17, 0, 84, 50}}));

TEST(SourcePixelsTest, NormalizedRectanglesCropTheFrame) {
    FrameGeometry frame{640, 480, 1, 1};
    struct Case {
        const char* what;
        // Selects a null source pointer, which stands for the whole frame; the source field is
        // then ignored.
        bool whole;
        MFVideoNormalizedRect source;
        // Expected position and size in frame pixels, unlike the source, which gives edges as
        // fractions of the frame.
        int x, y, w, h;
    } cases[] = {
        {"null is the whole frame", true, {}, 0, 0, 640, 480},
        {"left half", false, {0.0f, 0.0f, 0.5f, 1.0f}, 0, 0, 320, 480},
        {"centre quarter", false, {0.25f, 0.25f, 0.75f, 0.75f}, 160, 120, 320, 240},
        {"out of range clamps", false, {-1.0f, 0.5f, 2.0f, 3.0f}, 0, 240, 640, 240},
        {"inverted is empty", false, {0.75f, 0.0f, 0.25f, 1.0f}, 480, 0, 0, 480},
    };
    for (const Case& c : cases) {
        // Each edge is clamped to 0..1 before scaling: {-1, 0.5, 2, 3} becomes {0, 0.5, 1, 1},
        // which is 640x240 at y 240 in this frame. A right edge left of the left one gives width
        // 0, not a negative width, and the height is kept.
        PixelRect r = SourcePixels(frame, c.whole ? nullptr : &c.source);
        EXPECT_EQ(c.x, r.x) << c.what;
        EXPECT_EQ(c.y, r.y) << c.what;
        EXPECT_EQ(c.w, r.width) << c.what;
        EXPECT_EQ(c.h, r.height) << c.what;
    }
}

TEST(ClipPlacementTest, KeepsTheSourceThatLandsInsideTheWindow) {
    struct Case {
        const char* what;
        PixelRect source;
        // picture is where the whole source would be drawn and may reach outside visible, even to
        // negative coordinates.
        RECT picture, visible;
        // The part of picture inside visible, still in destination coordinates, while x, y, w and
        // h below are in source pixels.
        RECT shown;
        int x, y, w, h;
    } cases[] = {
        {"all visible", {0, 0, 640, 480}, {0, 0, 640, 480}, {0, 0, 640, 480}, {0, 0, 640, 480}, 0, 0, 640, 480},
        {"right half off the window at 2x",
         {0, 0, 640, 480},
         {0, 0, 1280, 960},
         {0, 0, 640, 960},
         {0, 0, 640, 960},
         0,
         0,
         320,
         480},
        {"left part off the window",
         {0, 0, 640, 480},
         {-320, 0, 320, 480},
         {0, 0, 640, 480},
         {0, 0, 320, 480},
         320,
         0,
         320,
         480},
        {"cropped source keeps its offset",
         {160, 120, 320, 240},
         {0, 0, 640, 480},
         {0, 240, 640, 480},
         {0, 240, 640, 480},
         160,
         240,
         320,
         120},
        {"nothing visible", {0, 0, 640, 480}, {700, 0, 900, 100}, {0, 0, 640, 480}, {700, 0, 700, 0}, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // What is cut from the picture is cut from the source at the same scale. In the cropped
        // case 320x240 is drawn as 640x480, so hiding the top 240 rows removes 120 source rows: y
        // goes from 120 to 240 and the height falls to 120. With nothing visible, shown shrinks to
        // the picture's top left corner and the source is all zeros.
        VisiblePart part = ClipPlacement(c.source, c.picture, c.visible);
        EXPECT_EQ(c.shown, part.shown) << c.what;
        EXPECT_EQ(c.x, part.source.x) << c.what;
        EXPECT_EQ(c.y, part.source.y) << c.what;
        EXPECT_EQ(c.w, part.source.width) << c.what;
        EXPECT_EQ(c.h, part.source.height) << c.what;
    }
}

TEST(AspectModeTest, EveryWordOfTheThreeFlagsIsAccepted) {
    // The bound is included, so the loop covers every combination of the flags, from none set to
    // all three.
    for (DWORD mode = 0; mode <= MFVideoARMode_Mask; ++mode) EXPECT_TRUE(IsSupportedAspectMode(mode)) << mode;
    // One bit outside the mask is enough for refusal, even beside valid flags: 9 is 8 with 1, and
    // 0xF is 8 with all three. The last two values have the top bit set, which a signed comparison
    // would take for negative and let through.
    for (DWORD mode : {8u, 9u, 0xFu, 0x80000000u, 0xFFFFFFFFu}) EXPECT_FALSE(IsSupportedAspectMode(mode)) << mode;
}
