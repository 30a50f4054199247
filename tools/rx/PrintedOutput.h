// Standard output of the headless receiver, watched: a write that fails is noticed at
// the block where it happens and said once on standard error. A reader that went away
// (a closed pipe) ends printing but is no failure; any other failed write is one.
#pragma once

class CPrintedOutput
{
public:
    // bKeepGoing: whether receiving goes on once nothing can be printed (it does when
    // the blocks are logged as well).
    explicit CPrintedOutput(bool bKeepGoing) : m_bKeepGoing(bKeepGoing) {}

    // False once standard output has failed or gone: print nothing more.
    bool Printing() const { return m_bPrinting; }

    // Flushes what was printed and checks it arrived. Call after each block and at the end.
    void Check();

    // Nothing can be printed and nothing else is wanted of the run: stop as on a signal.
    bool WantsStop() const { return !m_bPrinting && !m_bKeepGoing; }

    // A write failed for a reason other than the reader leaving.
    bool Failed() const { return m_bFailed; }

private:
    bool m_bKeepGoing;
    bool m_bPrinting = true;
    bool m_bFailed = false;
};
