// What the first bytes of a stream say it holds: a recording in a container libsndfile
// reads even from a pipe, MPEG audio (MP3, which libsndfile reads only from a file, since
// it looks at the end of the stream first), or neither, taken for raw samples.
#pragma once

#include <cstddef>

enum class ESignature
{
    Undecided, // more bytes could still change the answer
    Container, // RIFF/RF64/W64 WAVE, FLAC, Ogg, AIFF, AU, CAF, NIST, VOC and others
    Mpeg,      // an ID3v2 tag, or two MPEG audio frame headers one frame apart
    None
};

// pBytes: the first nBytes of the stream; bComplete when no more will come.
ESignature IdentifySignature(const unsigned char* pBytes, size_t nBytes, bool bComplete);
