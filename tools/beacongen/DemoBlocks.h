// Telemetry blocks for the beacon generator: a built-in demonstration set, or records
// read from a file in the receiver's raw log layout (plain 512-byte records).
#pragma once

#include "BeaconSignal.h"

#include <string>
#include <vector>

// One block of each kind the receiver renders: status 'A' and 'E', mailbox 'K' to 'N',
// and a binary block 'X' that the receiver only dumps.
std::vector<BlockData> DemoBlocks();

// nCount blocks of pseudo-random bytes; the same seed gives the same blocks.
std::vector<BlockData> RandomBlocks(int nCount, uint32_t nSeed);

// Reads a file of 512-byte records. False, with the reason in *pError and *pBlocks
// untouched, when the file cannot be read, is empty or its size is not a multiple of 512.
bool ReadBlockFile(const std::string& path, std::vector<BlockData>* pBlocks, std::string* pError);
