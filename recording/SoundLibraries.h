// libsndfile and libsoxr, loaded the first time a recording needs them rather than when
// the program starts: --help, live capture, UDP, raw samples and plain 16-bit WAV files
// never map them (nor the codecs and the OpenMP runtime they bring along).
#pragma once

#include <sndfile.h>
#include <soxr.h>

#include <string>

struct SSndfile
{
    decltype(&::sf_open) open;
    decltype(&::sf_open_virtual) open_virtual;
    decltype(&::sf_close) close;
    decltype(&::sf_strerror) strerror;
    decltype(&::sf_error) error;
    decltype(&::sf_command) command;
    decltype(&::sf_readf_double) readf_double;
    decltype(&::sf_seek) seek;
    decltype(&::sf_write_short) write_short;
};

struct SSoxr
{
    decltype(&::soxr_create) create;
    decltype(&::soxr_process) process;
    decltype(&::soxr_delete) destroy;
    decltype(&::soxr_io_spec) io_spec;
    decltype(&::soxr_quality_spec) quality_spec;
};

// The library's calls, or nullptr with the reason in *pError when it cannot be loaded.
const SSndfile* Sndfile(std::string* pError);
const SSoxr* Soxr(std::string* pError);
