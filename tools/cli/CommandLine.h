// The tools' command lines on CLI11: it splits the arguments (--opt VALUE, --opt=VALUE,
// negative numbers as values, "--" ending the options); every failure becomes one line
// of text in the tools' own words.
#pragma once

#include "NumberText.h"

#include <CLI/CLI.hpp>

#include <string>
#include <vector>

// Parses args (without the program name). Arguments CLI11 could not place, other than
// unknown options, are returned in *pExtras: extra positional arguments. False with the
// reason in *pError for an unknown option, a missing value, a value on a flag or a value
// its check refused.
bool ParseCommandLine(CLI::App& app, const std::vector<std::string>& args,
                      std::vector<std::string>* pExtras, std::string* pError);

// A check for an option's value: the reason it is refused, or empty when it is good.
// The reason is shown as it is, so it names the option itself.
using FValueCheck = std::function<std::string(const std::string&)>;
CLI::Validator ValueCheck(const std::string& name, FValueCheck check);

// Starts with '-' and is more than that, but is no negative number.
bool LooksLikeOption(const std::string& arg);

// True when args holds one of names before any "--": help or version wins over
// whatever else is on the line.
bool HasFlagBeforeEnd(const std::vector<std::string>& args,
                      std::initializer_list<const char*> names);
