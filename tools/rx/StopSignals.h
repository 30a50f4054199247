// SIGINT, SIGTERM and SIGHUP ask the run to end as the end of its input would. The signals
// are blocked from the program's first instruction on, in every thread (threads inherit the
// block), and taken by one thread of their own, so that none is lost whatever the
// receiver is doing when it comes: starting the engine, setting up the socket, opening
// the capture device or waiting for input. A request is seen three ways: a flag, a
// descriptor that turns readable for good, and a message posted to the window the live
// run waits on.
#pragma once

#include "quadrel.h"

// The run's own message (not the engine's): a stop was requested.
constexpr unsigned int WM_RX_STOP_REQUESTED = 0x8000;

// The signals are held back from the program's first instruction on, before any library
// initialises itself. Call first in main, before any thread is started: the thread that
// takes them starts here. A SIGHUP the process was started with ignored (nohup) stays
// ignored. False when the waiting thread cannot be started.
bool CatchStopSignals();

bool StopRequested();

// Readable from the request on (it is never drained); -1 before CatchStopSignals.
int StopDescriptor();

// Posts WM_RX_STOP_REQUESTED to hWnd at the request, at once when it has come already;
// nullptr forgets the window.
void PostStopTo(HWND hWnd);
