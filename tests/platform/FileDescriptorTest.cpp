#include "platform/FileDescriptor.h"

#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <utility>

namespace {

// The write end of a pipe is owned; the read end tells whether it is still open (no data yet: EAGAIN)
// or closed (end of file), whatever number the system gives out next.
class FileDescriptorTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(::pipe2(Ends, O_NONBLOCK | O_CLOEXEC), 0);
        ASSERT_EQ(::pipe2(OtherEnds, O_NONBLOCK | O_CLOEXEC), 0);
    }
    void TearDown() override {
        ::close(Ends[0]);
        ::close(OtherEnds[0]);
    }
    static bool WriterOpen(int readEnd) {
        char byte;
        errno = 0;
        const ssize_t n = ::read(readEnd, &byte, 1);
        EXPECT_TRUE(n == 0 || (n < 0 && errno == EAGAIN)) << "read gave " << n << ", errno " << errno;
        return n < 0;
    }
    int Ends[2] = {-1, -1};
    int OtherEnds[2] = {-1, -1};
};

} // namespace

TEST_F(FileDescriptorTest, MovesHandOnTheOneDescriptorThatItsLastOwnerCloses) {
    {
        TFileDescriptor first(Ends[1]);
        EXPECT_TRUE(first.Valid());
        TFileDescriptor second(std::move(first));
        EXPECT_FALSE(first.Valid());
        EXPECT_EQ(first.Get(), -1);
        EXPECT_EQ(second.Get(), Ends[1]);
        TFileDescriptor third;
        third = std::move(second);
        EXPECT_FALSE(second.Valid());
        auto& self = third;
        third = std::move(self);
        EXPECT_EQ(third.Get(), Ends[1]);
        first.Reset(); // holds nothing: closes nothing
        EXPECT_TRUE(WriterOpen(Ends[0]));
    }
    EXPECT_FALSE(WriterOpen(Ends[0]));
}

TEST_F(FileDescriptorTest, TakingAnotherOrResettingClosesTheOneHeld) {
    TFileDescriptor owner(Ends[1]);
    owner = TFileDescriptor(OtherEnds[1]);
    EXPECT_FALSE(WriterOpen(Ends[0]));
    EXPECT_TRUE(WriterOpen(OtherEnds[0]));
    owner.Reset();
    EXPECT_FALSE(owner.Valid());
    EXPECT_FALSE(WriterOpen(OtherEnds[0]));
    // A failed open() gives nothing to own.
    EXPECT_FALSE(TFileDescriptor(-1).Valid());
}
