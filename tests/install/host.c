/* A tiny C host built against the installed library: plays a file until it is playing, then
 * checks the duration text and frees the player. Exit 0 on success. */
#define _POSIX_C_SOURCE 200809L
#include <tarquen.h>

#include <stdio.h>
#include <string.h>
#include <time.h>

static void Pause10ms(void) {
    struct timespec ts = {0, 10 * 1000 * 1000};
    nanosleep(&ts, NULL);
}

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    TARQUEN_WCHAR name[1024];
    size_t n = strlen(argv[1]);
    if (n >= 1024) return 2;
    for (size_t i = 0; i <= n; ++i) name[i] = (TARQUEN_WCHAR)(unsigned char)argv[1][i]; /* ASCII path */

    if (Tarquen_Init(0, 0) != -1) return 3;
    Tarquen_MediaLoad(0, name, 0);
    int playing = 0;
    for (int i = 0; i < 1000 && !playing; ++i) {
        playing = Tarquen_GetState() == TARQUEN_ST_PLAYING;
        Pause10ms();
    }
    uint8_t text[256] = {0};
    Tarquen_GetTime(text, 1);
    printf("state %u, duration %.*s\n", Tarquen_GetState(), text[0], (const char*)(text + 1));
    Tarquen_Free();
    return playing && text[0] == 8 ? 0 : 1;
}
