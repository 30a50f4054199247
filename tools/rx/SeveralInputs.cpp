/*
 * Calls RunDecode for one input after another until a stop is requested; the result is the highest
 * status, or 0 when none ran.
 */
#include "SeveralInputs.h"

#include "DecodeRun.h"
#include "StopSignals.h"

#include <algorithm>
#include <cstdio>

int DecodeEachInput(const SOptions& options)
{
    int nWorst = 0;
    for (size_t n = 0; n < options.inputs.size() && !StopRequested(); ++n)
    {
        // A fresh copy for each run leaves the caller's options unchanged.
        SOptions one = options;
        one.input = options.inputs[n];
        if (!options.bJson)
            std::printf("%s==> %s <==\n", n > 0 ? "\n" : "",
                        one.input == "-" ? "standard input" : one.input.c_str());
        nWorst = std::max(nWorst, RunDecode(one));
    }
    return nWorst;
}
