/*
 * Checks the queue through which a host reads items at its own pace: Push adds one, Read moves on
 * to the next unread item, and Current repeats the one last read. Once everything is read, Read
 * keeps returning the last item.
 */
#include "worker/HostQueue.h"

#include <gtest/gtest.h>

namespace
{

using CQueue = CHostQueue<int, 4>;

TEST(HostQueue, NothingToReadBeforeTheFirstPush)
{
    CQueue queue;
    // An arbitrary mark: a failed read must leave the caller's variable untouched.
    int nItem = -7;
    EXPECT_FALSE(queue.Read(&nItem));
    EXPECT_FALSE(queue.Current(&nItem));
    EXPECT_EQ(nItem, -7);
}

TEST(HostQueue, AHostBehindReadsEveryItemInOrderThenTheLastAgain)
{
    CQueue queue;
    for (int n = 1; n <= 3; ++n)
        queue.Push(n);
    int nItem = 0;
    for (int n = 1; n <= 3; ++n)
    {
        ASSERT_TRUE(queue.Read(&nItem));
        EXPECT_EQ(nItem, n);
        ASSERT_TRUE(queue.Current(&nItem));
        EXPECT_EQ(nItem, n);
    }
    ASSERT_TRUE(queue.Read(&nItem));
    EXPECT_EQ(nItem, 3);
    EXPECT_EQ(queue.Unread(), 0);
}

TEST(HostQueue, AHostThatKeepsUpReadsEachItemAsItComes)
{
    CQueue queue;
    int nItem = 0;
    for (int n = 1; n <= 10; ++n)
    {
        queue.Push(n);
        ASSERT_TRUE(queue.Read(&nItem));
        EXPECT_EQ(nItem, n);
    }
    EXPECT_EQ(queue.Lost(), 0);
}

TEST(HostQueue, AFullQueueLosesItsOldest)
{
    CQueue queue;
    // Two items too many push out 1 and 2, so reading starts at 3.
    for (int n = 1; n <= CQueue::kCapacity + 2; ++n)
        queue.Push(n);
    EXPECT_EQ(queue.Lost(), 2);
    EXPECT_EQ(queue.Unread(), CQueue::kCapacity);
    int nItem = 0;
    for (int n = 3; n <= CQueue::kCapacity + 2; ++n)
    {
        ASSERT_TRUE(queue.Read(&nItem));
        EXPECT_EQ(nItem, n);
    }
}

} // namespace
