// What a replay of the look-back finds is reported once, in time order, one block a pass.
#include "worker/LookBack.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

struct SItem
{
    char cKind;   // 'b' block, 'f' frame
    int nTag;     // first data byte of the block, first payload byte of the frame
    int nAgo = 0; // passes ago, as released
    bool operator==(const SItem&) const = default;
};

class LookBack : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_LookBack.Start();
        m_Pass.assign(kPassSamples, 0.0);
    }

    // A pass kept; its result (blocks and frames given by tag) collected as live.
    std::vector<SItem> LivePass(std::vector<SItem> items = {})
    {
        m_LookBack.Keep(m_Pass.data(), 1600);
        Fill(items);
        m_LookBack.Collect(m_Result, 0);
        return Released();
    }

    void Fill(const std::vector<SItem>& items)
    {
        m_Result.nBlocks = 0;
        m_Result.nCodedFrames = 0;
        for (const SItem& item : items)
            if (item.cKind == 'b')
                m_Result.blocks[m_Result.nBlocks++].bytes[0] =
                    static_cast<unsigned char>(item.nTag);
            else
                m_Result.codedFrames[m_Result.nCodedFrames++].payload[0] =
                    static_cast<unsigned char>(item.nTag);
    }

    std::vector<SItem> Released()
    {
        m_LookBack.Release(m_Result);
        std::vector<SItem> out;
        for (int n = 0; n < m_Result.nBlocks; ++n)
            out.push_back({'b', m_Result.blocks[n].bytes[0], m_Result.blocks[n].nPassesAgo});
        for (int n = 0; n < m_Result.nCodedFrames; ++n)
            out.push_back(
                {'f', m_Result.codedFrames[n].payload[0], m_Result.codedFrames[n].nPassesAgo});
        return out;
    }

    CLookBack m_LookBack;
    std::vector<double> m_Pass;
    SPassResult m_Result;
};

TEST_F(LookBack, KeepsTheNewestPassesInOrder)
{
    for (int n = 0; n < CLookBack::kPasses + 5; ++n)
    {
        m_Pass[0] = n;
        m_LookBack.Keep(m_Pass.data(), 1600);
    }
    ASSERT_EQ(m_LookBack.Kept(), CLookBack::kPasses);
    EXPECT_EQ(m_LookBack.KeptPass(0)[0], 5.0);
    EXPECT_EQ(m_LookBack.KeptPass(CLookBack::kPasses - 1)[0], CLookBack::kPasses + 4.0);
}

TEST_F(LookBack, LiveReportsPassStraightThrough)
{
    EXPECT_EQ(LivePass({{'b', 1}, {'f', 2}}), (std::vector<SItem>{{'b', 1}, {'f', 2}}));
    EXPECT_TRUE(LivePass().empty());
}

TEST_F(LookBack, AReplayReportsOnlyWhatIsNewAndLaterThanTheLastReport)
{
    for (int n = 0; n < 40; ++n)
        LivePass();
    // A block reported live 20 passes ago (pass 20 of 41 kept so far).
    for (int n = 0; n < 20; ++n)
        LivePass();
    ASSERT_EQ(LivePass({{'b', 7}}), (std::vector<SItem>{{'b', 7}}));
    for (int n = 0; n < 20; ++n)
        LivePass();
    m_LookBack.Keep(m_Pass.data(), 1600);

    // The replay finds: a frame older than that block, the block again a pass later than
    // it was, a new frame after it, and a new block at the newest pass.
    m_LookBack.BeginReplay();
    const int nBlockAgo = 21;
    Fill({{'f', 3}});
    m_LookBack.Collect(m_Result, nBlockAgo + 5);
    Fill({{'b', 7}});
    m_LookBack.Collect(m_Result, nBlockAgo - 1);
    Fill({{'f', 4}});
    m_LookBack.Collect(m_Result, 10);
    Fill({{'b', 8}});
    m_LookBack.Collect(m_Result, 0);

    // The frame before the block first, each with its age; the next block waits a pass.
    EXPECT_EQ(Released(), (std::vector<SItem>{{'f', 4, 10}}));
    EXPECT_EQ(LivePass(), (std::vector<SItem>{{'b', 8, 1}}));
    EXPECT_FALSE(m_LookBack.HasWaiting());
}

TEST_F(LookBack, BlocksLeaveOneAPassAndBeforeLaterFrames)
{
    for (int n = 0; n < 60; ++n)
        LivePass();
    m_LookBack.BeginReplay();
    Fill({{'b', 1}});
    m_LookBack.Collect(m_Result, 50);
    Fill({{'f', 2}});
    m_LookBack.Collect(m_Result, 30);
    Fill({{'b', 3}});
    m_LookBack.Collect(m_Result, 10);
    EXPECT_EQ(Released(), (std::vector<SItem>{{'b', 1, 50}, {'f', 2, 30}}));
    EXPECT_EQ(LivePass(), (std::vector<SItem>{{'b', 3, 11}}));
}

} // namespace
