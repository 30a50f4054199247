/*
 * Converts text with strtoll and strtod, and refuses what they would let pass: blanks in front,
 * leftovers behind and values out of range. On failure *pValue stays as it was.
 */
#include "NumberText.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

bool ParseWholeNumber(const std::string& text, long long* pValue)
{
    if (text.empty() || std::isspace(static_cast<unsigned char>(text.front())))
        return false;
    char* pEnd = nullptr;
    errno = 0;
    const long long nValue = std::strtoll(text.c_str(), &pEnd, 10);
    if (errno != 0 || *pEnd != '\0')
        return false;
    *pValue = nValue;
    return true;
}

bool ParseFiniteNumber(const std::string& text, double* pValue)
{
    if (text.empty() || std::isspace(static_cast<unsigned char>(text.front())))
        return false;
    char* pEnd = nullptr;
    const double dValue = std::strtod(text.c_str(), &pEnd);
    // strtod accepts "inf" and "nan" and makes 1e999 infinite.
    if (*pEnd != '\0' || !std::isfinite(dValue))
        return false;
    *pValue = dValue;
    return true;
}
