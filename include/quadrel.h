/* Quadrel: the receiver engine's interface for its hosts. */
#ifndef QUADREL_H
#define QUADREL_H

#include "WindowHandle.h"

/* Messages the engine posts to the host window. */
#define WM_RX_UPDATE 2024 /* once per pass of 2048 samples; wParam 0 */
#define WM_RX_STATUS 2025 /* the receiver status changed; wParam the new status */
#define WM_RX_BLOCK 2026  /* a telemetry block is complete; wParam 1 CRC good, 0 bad */

/* Receiver statuses (wParam of WM_RX_STATUS, result of a start). 10 to 33 are
 * error statuses; fnGetErrorString gives their text. */
#define RXS_LOOKING_FOR_SIGNAL 0
#define RXS_SEARCHING_FOR_SYNC 1
#define RXS_READING_BLOCK 2
#define RXS_CPU_TOO_SLOW 3

/* A telemetry block: 512 data bytes and their CRC-16, high byte first. */
#define RX_BLOCK_BYTES 514

#endif
