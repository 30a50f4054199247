/* Handle of a message window: the engine posts its reports to one.
 * C-compatible, since the engine's exported header uses it. */
#ifndef PLATFORM_WINDOW_HANDLE_H
#define PLATFORM_WINDOW_HANDLE_H

#include <stdint.h>

/* Opaque: the value is a registry key, never dereferenced. */
typedef struct tagMessageWindow* HWND;
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;

#endif
