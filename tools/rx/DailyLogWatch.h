// Watches the daily logs for the headless receiver: checks at start-up that the day's log
// can be written, and reports each record that could not be logged, naming the log, the
// file and the reason. The good-block and the bad-block log are watched apart: one failing
// does not stop the other, and a log that fails is tried again with the next record.
#pragma once

#include <string>

class CDailyLogWatch
{
public:
    // pszLog names the kind of log in messages ("raw log", "coded log"), pszRecord one
    // record of it ("block", "coded frame").
    CDailyLogWatch(const char* pszLog, const char* pszRecord)
        : m_pszLog(pszLog), m_pszRecord(pszRecord)
    {
    }

    // Opens the named log for appending (creating it, and removing it again if it was new).
    // False with the kind of log, the file and the reason in *pError when it cannot be
    // written.
    static bool CheckWritable(const std::string& name, const char* pszLog, std::string* pError);

    // After each record given to the logs: name of its log and errno of the failure (0:
    // the record was written). Says on standard error when a log starts or stops failing.
    void OnLogged(bool bCrcOk, const std::string& name, int nError);

    // Records that should have been logged and were not.
    int Unlogged() const { return m_nUnlogged; }

private:
    const char* m_pszLog;
    const char* m_pszRecord;
    bool m_bFailing[2] = {false, false}; // [0] the bad-block log, [1] the good-block log
    int m_nUnlogged = 0;
};
