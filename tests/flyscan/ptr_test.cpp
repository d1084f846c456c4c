// The library's reference-counted pointer.
#include "flyscan/vds2ptr.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

using NS_VEL_VDS2::shared_ptr;

namespace {

// Lets payloads report their own destruction so the pointer's counting can be checked: Counted
// adds one to an atomic that is declared outside the pointers' scope, and a test closes that scope
// before reading the total. The tests go from an empty pointer, through copies, assignment and
// reset on one thread, to sixteen threads sharing one block. The atomic must outlive the pointers,
// because Counted keeps only a reference to it.
struct Counted {
    explicit Counted(std::atomic<int>& d) : deletions(d) {}
    ~Counted() { ++deletions; }
    std::atomic<int>& deletions;
    int value = 3;
};

TEST(FlyPointer, EmptyPointerOwnsABlockAndThrowsOnDereference)
{
    shared_ptr<int> p;
    EXPECT_EQ(p.use_count(), 1);
    EXPECT_EQ(p.get(), nullptr);
    shared_ptr<int> q(p);
    EXPECT_EQ(p.use_count(), 2);
    try {
        *q;
        // FAIL returns from the test body instead of throwing, so the handler below sees only what
        // the dereference threw.
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "null pointer dereferenced");
    }
}

TEST(FlyPointer, CopyAssignResetAndLastReleaseDeleteOnce)
{
    std::atomic<int> deleted{0};
    {
        shared_ptr<Counted> a(new Counted(deleted));
        EXPECT_EQ(a->value, 3);
        shared_ptr<Counted> b(a);
        shared_ptr<Counted> c;
        c = b;
        EXPECT_EQ(a.use_count(), 3);
        c = c; // self-assignment keeps the count
        EXPECT_EQ(a.use_count(), 3);
        b.reset();
        EXPECT_EQ(b.get(), nullptr);
        // After reset b owns a fresh empty block, so its count is 1, not 0.
        EXPECT_EQ(b.use_count(), 1);
        EXPECT_EQ(a.use_count(), 2);
        std::atomic<int> other{0};
        c = shared_ptr<Counted>(new Counted(other)); // a's block released by one
        EXPECT_EQ(a.use_count(), 1);
        EXPECT_EQ(deleted.load(), 0);
        EXPECT_EQ(&(*c).deletions, &other);
        c.reset();
        EXPECT_EQ(other.load(), 1);
    }
    EXPECT_EQ(deleted.load(), 1);
}

TEST(FlyPointer, CopiesFromManyThreadsEndInOneDeletion)
{
    std::atomic<int> deleted{0};
    {
        shared_ptr<Counted> shared(new Counted(deleted));
        std::vector<std::thread> threads;
        for (int t = 0; t < 16; ++t)
            threads.emplace_back([&shared] {
                for (int i = 0; i < 20000; ++i) {
                    shared_ptr<Counted> copy(shared);
                    shared_ptr<Counted> other;
                    other = copy;
                }
            });
        // Join before reading the count: by then the workers' copies are gone and only shared is
        // left.
        for (auto& t : threads)
            t.join();
        EXPECT_EQ(shared.use_count(), 1);
        EXPECT_EQ(deleted.load(), 0);
    }
    EXPECT_EQ(deleted.load(), 1);
}

} // namespace
