// A radio that cannot be reached is said in one line, whatever Hamlib keeps in its
// debug trace: the line goes into a panel of fixed size and into the message list.
#include "RigControl.h"
#include "RigctlDaemon.h"

#include <gtest/gtest.h>

TEST(RigControl, AnUnreachableRadioIsSaidInOneLine)
{
    const int nPort = FreeTcpPort();
    ASSERT_GT(nPort, 0);
    ASSERT_FALSE(AcceptsTcp(nPort));
    const struct
    {
        bool bDaemon;
        std::string address;
        std::string expected; // what the reason begins with
    } cases[] = {
        {true, "127.0.0.1:" + std::to_string(nPort), "cannot reach rigctld at 127.0.0.1:"},
        {false, "1020:/nonexistent/ttyRADIO",
         "cannot reach the radio (Hamlib model 1020 on /nonexistent/ttyRADIO)"},
    };
    for (const auto& c : cases)
    {
        CRigControl rig;
        std::string error;
        ASSERT_TRUE(c.bDaemon ? rig.SetDaemon(c.address, &error) : rig.SetRig(c.address, &error))
            << error;
        EXPECT_FALSE(rig.Reach(100.0));
        EXPECT_EQ(rig.Failure().rfind(c.expected, 0), 0u) << rig.Failure();
        EXPECT_EQ(rig.Failure().find('\n'), std::string::npos) << rig.Failure();
        EXPECT_LT(rig.Failure().size(), 120u) << rig.Failure();
        // Tried again only once the retry time has come.
        EXPECT_FALSE(rig.Reach(100.0 + CRigControl::kRetrySeconds / 2));
        EXPECT_DOUBLE_EQ(rig.NextTry(), 100.0 + CRigControl::kRetrySeconds);
    }
}
