// Large blocks keep a mapping of their own after a larger one was freed, so that freeing them
// gives their memory back to the system.

#include "platform/process_heap.h"

#include <QTest>

#include <cstdlib>
#include <cstring>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

using namespace tamiro;

class TestProcessHeap : public QObject {
    Q_OBJECT

private slots:
    void largeBlocksStayMappedAfterALargerOneIsFreed()
    {
#if !defined(__GLIBC__)
        QSKIP("only glibc's allocator moves the line for mapped blocks");
#elif defined(__SANITIZE_ADDRESS__)
        QSKIP("the address sanitizer brings an allocator of its own");
#else
        QVERIFY(keepLargeBlocksOutOfHeap());
        // A decoded picture of 4 MiB, freed: glibc would now take blocks up to that size from
        // the heap.
        void *picture = std::malloc(4 << 20);
        QVERIFY(picture);
        std::memset(picture, 1, 4 << 20);
        std::free(picture);

        const size_t mappedBefore = mallinfo2().hblks;
        void *next = std::malloc(1 << 20);
        QVERIFY(next);
        const size_t mappedWhileHeld = mallinfo2().hblks;
        std::free(next);
        QCOMPARE(mappedWhileHeld, mappedBefore + 1);
        QCOMPARE(mallinfo2().hblks, mappedBefore);
#endif
    }
};

QTEST_GUILESS_MAIN(TestProcessHeap)
#include "test_process_heap.moc"
