// Numbers the tools read from their command lines and addresses: the whole string, no
// surrounding blanks. Apart from CommandLine.h, so that a file that reads a number needs
// no command-line parser.
#pragma once

#include <string>

// A decimal integer, or a finite number.
bool ParseWholeNumber(const std::string& text, long long* pValue);
bool ParseFiniteNumber(const std::string& text, double* pValue);
