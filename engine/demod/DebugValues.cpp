/*
 * Holds the single shared set, constructed on the first call.
 */
#include "DebugValues.h"

CDebugValues& DebugValues()
{
    static CDebugValues values;
    return values;
}
