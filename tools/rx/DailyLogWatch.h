// Watches the daily raw logs for the headless receiver: checks at start-up that the day's
// log can be written, and reports each block that could not be logged, naming the file and
// the reason. The good-block and the bad-block log are watched apart: one failing does not
// stop the other, and a log that fails is tried again with the next block.
#pragma once

#include <string>

class CDailyLogWatch
{
public:
    // Opens the named log for appending (creating it, and removing it again if it was new).
    // False with the file and the reason in *pError when it cannot be written.
    static bool CheckWritable(const std::string& name, std::string* pError);

    // After each block given to the logs: name of its log and errno of the failure (0: the
    // record was written). Says on standard error when a log starts or stops failing.
    void OnLogged(bool bCrcOk, const std::string& name, int nError);

    // Blocks that should have been logged and were not.
    int Unlogged() const { return m_nUnlogged; }

private:
    bool m_bFailing[2] = {false, false}; // [0] the bad-block log, [1] the good-block log
    int m_nUnlogged = 0;
};
