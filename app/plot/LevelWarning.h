// "Reduce Audio Level": shown from the second of two successive overloaded spectrum
// fetches on, gone at the first clean one. A single overloaded fetch is a click or a
// burst, not a level the operator must turn down.
#pragma once

class CLevelWarning
{
public:
    // nOverload: the flag of the latest fetch. True when the warning is to be shown.
    bool Update(int nOverload)
    {
        const bool bShow = nOverload != 0 && m_nPreviousOverload != 0;
        m_nPreviousOverload = nOverload;
        return bShow;
    }

private:
    int m_nPreviousOverload = 0;
};
