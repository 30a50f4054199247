/*
 * Turns a numeric error code into a status and a text by scanning a constant table of code ranges,
 * with a fixed fallback for codes no row covers. The lookup keeps no state between calls, so it
 * needs no set-up and no lock.
 */
#include "ErrorTable.h"

namespace
{

// Both bounds are inclusive, so a single code is written twice, as in 2, 2. Different rows may
// give the same status: 7 and kErrNoMemory both yield RXS_ERR_NO_MEMORY, so a status can't be
// turned back into its code.
struct SErrorRow
{
    int nFirst; // codes nFirst to nLast share one status and text
    int nLast;
    // The longest text, the one for kErrBadFormat, has 47 characters without its terminator; a
    // longer one needs kMaxEngineErrorText raised with it.
    SEngineError error;
};

// Codes 2 to 35 are the sound system's result codes; 100 and up are the engine's own.
const SErrorRow kRows[] = {
    {0, 0, {0, ""}},
    {2, 2, {RXS_ERR_BAD_DEVICE_ID, "Bad Device ID\nIs Soundcard Present?"}},
    {3, 3, {RXS_ERR_DRIVER_ENABLE, "Driver failed enable"}},
    {4, 4, {RXS_ERR_ALLOCATED, "Device already allocated"}},
    {5, 5, {RXS_ERR_INVALID_HANDLE, "Device handle is invalid"}},
    {6, 6, {RXS_ERR_NO_DRIVER, "No device driver present"}},
    {7, 7, {RXS_ERR_NO_MEMORY, "Memory Allocation error"}},
    {8, 8, {RXS_ERR_NOT_SUPPORTED, "Function isn't supported"}},
    {9, 9, {RXS_ERR_BAD_ERROR_NUMBER, "Error value out of range"}},
    {10, 10, {RXS_ERR_INVALID_FLAG, "Invalid flag passed"}},
    {11, 11, {RXS_ERR_INVALID_PARAM, "Invalid parameter passed"}},
    {12, 12, {RXS_ERR_HANDLE_BUSY, "Handle being used"}},
    {13, 19, {RXS_ERR_REGISTRY, "Registry error"}},
    {20, 20, {RXS_ERR_NO_DRIVER_CALLBACK, "driver does not call DriverCallback"}},
    {kErrBadFormat,
     kErrBadFormat,
     {RXS_ERR_BAD_FORMAT, "Card doesn't support 16bit, 8000Hz, Mono format"}},
    {33, 33, {RXS_ERR_STILL_PLAYING, "still something playing"}},
    {34, 34, {RXS_ERR_UNPREPARED, "header not prepared "}},
    {35, 35, {RXS_ERR_SYNCHRONOUS, "device is synchronous"}},
    {kErrNoMemory, kErrNoMemory, {RXS_ERR_NO_MEMORY, "Memory Allocation error"}},
    {kErrNotOpen, kErrNotOpen, {RXS_ERR_READ_NOT_OPEN, "Tried to read and soundcard is not open"}},
    {kErrOverflow, kErrOverflow, {RXS_ERR_INPUT_OVERFLOW, "Input buffers overflowed"}},
    {kErrTimeout, kErrTimeout, {RXS_ERR_INPUT_TIMEOUT, "Timed out waiting for input buffers"}},
    {kErrWriteNotOpen,
     kErrWriteNotOpen,
     {RXS_ERR_WRITE_NOT_OPEN, "Tried to write and soundcard is not open"}},
    {kErrUnderflow, kErrUnderflow, {RXS_ERR_OUTPUT_UNDERFLOW, "Output buffers Underflowed"}},
    {kErrWriteTimeout,
     kErrWriteTimeout,
     {RXS_ERR_OUTPUT_TIMEOUT, "Timed out waiting for output buffers"}},
};

} // namespace

// The result is a copy, but its text points to a string literal, so it stays valid and must not be
// freed.
SEngineError LookupEngineError(int nCode)
{
    // The first matching row wins, so order would matter only if ranges overlapped.
    for (const SErrorRow& row : kRows)
    {
        // Code 15 fails 12..12, then matches 13..19 and gives "Registry error".
        if (nCode >= row.nFirst && nCode <= row.nLast)
            return row.error;
    }
    // Every other code, the WAV source's 101 to 105 among them.
    return {kStatusUnknownError, "Unknown Error"};
}
