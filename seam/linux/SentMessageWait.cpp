// Linux: a caption written from any thread reaches its window at once, nothing is sent to the
// window's thread; a plain wait.
#include <SentMessageWait.h>

DWORD WaitAnsweringSentMessages(HANDLE handle, DWORD timeoutMs) { return WaitForSingleObject(handle, timeoutMs); }
