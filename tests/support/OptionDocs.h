// The options of a command-line tool as its three descriptions list them: its --help, its
// manual page and its table in the README. Tests hold the three against each other, so
// that an option added, renamed or dropped in one is in all of them.
#pragma once

#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>

inline std::string TextOfFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Every "--name" and "-x" in text.
inline std::set<std::string> OptionNamesIn(const std::string& text)
{
    std::set<std::string> names;
    static const std::regex kOption(R"((^|[^-\w])(--[a-z][a-z0-9-]*|-[a-z])\b)");
    for (std::sregex_iterator it(text.begin(), text.end(), kOption), end; it != end; ++it)
        names.insert((*it)[2]);
    return names;
}

// The options --help describes: each line of its list begins with two blanks and them.
inline std::set<std::string> HelpOptions(const std::string& help)
{
    std::set<std::string> options;
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with("  -"))
        {
            // "  --help, -h": each name before the value's name or the description.
            std::istringstream words(line);
            for (std::string word; words >> word;)
            {
                if (word.back() == ',')
                    word.pop_back();
                if (!word.starts_with("-"))
                    break;
                options.insert(word);
            }
        }
    return options;
}

// The options a manual page's OPTIONS section describes: the names in its .TP entries'
// heading lines (".B \-\-json", ".BI \-\-freq " HZ"", one or more to a line).
inline std::set<std::string> ManPageOptions(const std::string& page)
{
    std::set<std::string> options;
    std::istringstream lines(page);
    bool bInOptions = false, bHeading = false;
    for (std::string line; std::getline(lines, line);)
    {
        if (line.starts_with(".SH"))
            bInOptions = line == ".SH OPTIONS";
        if (!bInOptions)
            continue;
        if (bHeading && line.starts_with(".B"))
        {
            std::string plain = std::regex_replace(line, std::regex(R"(\\-)"), "-");
            plain = std::regex_replace(plain, std::regex(R"(\\f[A-Z])"), " ");
            for (const std::string& name : OptionNamesIn(plain))
                options.insert(name);
        }
        bHeading = line == ".TP";
    }
    return options;
}

// The options of the README's table under the heading (a line "### heading"): each row's
// first cell names them ("| `--json` | ...", "| `--help`, `-h` | ...").
inline std::set<std::string> ReadmeTableOptions(const std::string& readme,
                                                const std::string& heading)
{
    std::set<std::string> options;
    std::istringstream lines(readme);
    bool bInSection = false;
    for (std::string line; std::getline(lines, line);)
    {
        if (line.starts_with("#"))
            bInSection = line == "### " + heading;
        if (!bInSection || !line.starts_with("| `-"))
            continue;
        const std::string cell = line.substr(1, line.find('|', 1) - 1);
        for (const std::string& name : OptionNamesIn(cell))
            options.insert(name);
    }
    return options;
}
