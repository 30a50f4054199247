#include "CommandLine.h"

namespace
{

// A marker that starts every reason a value check gives, so that CLI11's own prefix
// ("--freq: ") can be taken off again.
constexpr const char* kCheckMark = "\x1f";

// The option's name as the user typed it: CLI11 names flags without their dashes.
std::string OptionName(const std::string& what, const char* pEnd)
{
    const size_t nAt = what.find(pEnd);
    const std::string name = nAt == std::string::npos ? what : what.substr(0, nAt);
    return name.starts_with("-") ? name : "--" + name;
}

std::string Reason(const CLI::ParseError& error)
{
    const std::string what = error.what();
    const size_t nMark = what.find(kCheckMark);
    if (nMark != std::string::npos)
        return what.substr(nMark + 1);
    if (what.find("disallowed flag override") != std::string::npos)
        return "option '" + OptionName(what, " was given") + "' takes no value";
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) &&
        what.find("missing") != std::string::npos)
        return "option '" + OptionName(what, ":") + "' needs a value";
    return what;
}

} // namespace

bool LooksLikeOption(const std::string& arg)
{
    double dIgnored = 0.0;
    return arg.size() > 1 && arg[0] == '-' && !ParseFiniteNumber(arg, &dIgnored);
}

CLI::Validator ValueCheck(const std::string& name, FValueCheck check)
{
    return CLI::Validator(
        [name, check](std::string& value)
        {
            // CLI11 takes an option that follows one as its value; only a negative number may.
            if (LooksLikeOption(value))
                return kCheckMark + ("option '" + name + "' needs a value");
            const std::string reason = check(value);
            return reason.empty() ? reason : kCheckMark + reason;
        },
        "");
}

bool ParseCommandLine(CLI::App& app, const std::vector<std::string>& args,
                      std::vector<std::string>* pExtras, std::string* pError)
{
    app.allow_extras();
    // CLI11 reads "--opt=" as no value and takes the next argument instead.
    for (const std::string& arg : args)
    {
        if (arg == "--")
            break;
        if (arg.starts_with("--") && arg.ends_with("=") && arg.find('=') == arg.size() - 1)
        {
            *pError = "option '" + arg.substr(0, arg.size() - 1) + "' needs a non-empty value";
            return false;
        }
    }
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try
    {
        app.parse(reversed);
    }
    catch (const CLI::ParseError& error)
    {
        *pError = Reason(error);
        return false;
    }
    // Whatever CLI11 did not place and looks like an option (a negative number does not)
    // is one it does not know.
    pExtras->clear();
    bool bOptionsEnded = false;
    for (const std::string& extra : app.remaining())
    {
        if (extra == "--" && !bOptionsEnded)
        {
            bOptionsEnded = true;
            continue;
        }
        if (!bOptionsEnded && LooksLikeOption(extra))
        {
            *pError = "unknown option '" + extra.substr(0, extra.find('=')) + "'";
            return false;
        }
        pExtras->push_back(extra);
    }
    return true;
}

bool HasFlagBeforeEnd(const std::vector<std::string>& args,
                      std::initializer_list<const char*> names)
{
    for (const std::string& arg : args)
    {
        if (arg == "--")
            return false;
        for (const char* pName : names)
            if (arg == pName)
                return true;
    }
    return false;
}
