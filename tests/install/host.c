/* SPDX-License-Identifier: LGPL-2.1-or-later */
/* A tiny C host built against an installed copy of the library: makes an owner window and a
 * video window on the X display, plays a file until the state and the owner's caption say it is
 * playing, checks the duration text and frees the player. Exit 0 on success. */
#define _POSIX_C_SOURCE 200809L
#include <stdio.h>
#include <string.h>
#include <time.h>
#include <X11/Xlib.h>

#include <tarquen.h>

static void Pause10ms(void) {
    struct timespec ts = {0, 10 * 1000 * 1000};
    nanosleep(&ts, NULL);
}

/* True when the window's caption (as the X server holds it) is `expected`. */
static int CaptionIs(Display* dpy, Window window, const char* expected) {
    char* name = NULL;
    int same = XFetchName(dpy, window, &name) && name && strcmp(name, expected) == 0;
    if (name) XFree(name);
    return same;
}

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    TARQUEN_WCHAR name[1024];
    size_t n = strlen(argv[1]);
    if (n >= 1024) return 2;
    for (size_t i = 0; i <= n; ++i) name[i] = (TARQUEN_WCHAR)(unsigned char)argv[1][i]; /* ASCII path */

    Display* dpy = XOpenDisplay(NULL);
    if (!dpy) {
        fprintf(stderr, "host: no X display\n");
        return 4;
    }
    Window owner = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 320, 240, 0, 0, 0);
    Window video = XCreateSimpleWindow(dpy, owner, 0, 0, 320, 240, 0, 0, 0);
    XMapWindow(dpy, video);
    XMapWindow(dpy, owner);
    XSync(dpy, False);

    if (Tarquen_GetState() != TARQUEN_ST_NO_PLAYER) return 3;
    if (Tarquen_Init(owner, 0) != -1) return 3;
    Tarquen_MediaLoad(video, name, 0);
    int playing = 0;
    for (int i = 0; i < 1000 && !playing; ++i) {
        playing = Tarquen_GetState() == TARQUEN_ST_PLAYING && CaptionIs(dpy, owner, "PLAYING...");
        Pause10ms();
    }
    uint8_t text[256] = {0};
    Tarquen_GetTime(text, 1);
    printf("state %u, duration %.*s\n", Tarquen_GetState(), text[0], (const char*)(text + 1));
    int freed = Tarquen_Free() == -1 && Tarquen_GetState() == TARQUEN_ST_NO_PLAYER;
    XCloseDisplay(dpy);
    return playing && text[0] == 8 && freed ? 0 : 1;
}
