#include "ErrorTable.h"

namespace
{

struct SErrorRow
{
    int nFirst; // codes nFirst to nLast share one status and text
    int nLast;
    SEngineError error;
};

// Codes 2 to 35 are the sound system's result codes; 100 and up are the engine's own.
const SErrorRow kRows[] = {
    {0, 0, {0, ""}},
    {2, 2, {21, "Bad Device ID\nIs Soundcard Present?"}},
    {3, 3, {22, "Driver failed enable"}},
    {4, 4, {23, "Device already allocated"}},
    {5, 5, {24, "Device handle is invalid"}},
    {6, 6, {25, "No device driver present"}},
    {7, 7, {10, "Memory Allocation error"}},
    {8, 8, {26, "Function isn't supported"}},
    {9, 9, {27, "Error value out of range"}},
    {10, 10, {28, "Invalid flag passed"}},
    {11, 11, {29, "Invalid parameter passed"}},
    {12, 12, {30, "Handle being used"}},
    {13, 19, {31, "Registry error"}},
    {20, 20, {32, "driver does not call DriverCallback"}},
    {kErrBadFormat, kErrBadFormat, {17, "Card doesn't support 16bit, 8000Hz, Mono format"}},
    {33, 33, {18, "still something playing"}},
    {34, 34, {19, "header not prepared "}},
    {35, 35, {20, "device is synchronous"}},
    {kErrNoMemory, kErrNoMemory, {10, "Memory Allocation error"}},
    {kErrNotOpen, kErrNotOpen, {11, "Tried to read and soundcard is not open"}},
    {kErrOverflow, kErrOverflow, {12, "Input buffers overflowed"}},
    {kErrTimeout, kErrTimeout, {13, "Timed out waiting for input buffers"}},
    {kErrWriteNotOpen, kErrWriteNotOpen, {14, "Tried to write and soundcard is not open"}},
    {kErrUnderflow, kErrUnderflow, {15, "Output buffers Underflowed"}},
    {kErrWriteTimeout, kErrWriteTimeout, {16, "Timed out waiting for output buffers"}},
};

} // namespace

SEngineError LookupEngineError(int nCode)
{
    for (const SErrorRow& row : kRows)
    {
        if (nCode >= row.nFirst && nCode <= row.nLast)
            return row.error;
    }
    // Every other code, the WAV source's 101 to 105 among them.
    return {kStatusUnknownError, "Unknown Error"};
}
