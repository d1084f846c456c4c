/* Preloaded into the test programs by scripts/sanitize tsan. Debian's Qt is not built with
 * ThreadSanitizer: a QMutex, a QReadWriteLock and the mutex a QWaitCondition gives up while it
 * waits synchronise on futexes inside libQt5Core, which TSan cannot see, so everything our
 * code guards with them looks racy, as does what a thread wrote before QThread::wait() saw it
 * end. These wrappers call Qt's own functions and tell TSan the acquire and release they stand
 * for. Only calls from outside libQt5Core pass through here (and Qt's calls into the C library). */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>

/* Weak: in a program without TSan (ctest itself, which passes the preload on) they are null
 * and the wrappers only forward. */
void __tsan_acquire(void* addr) __attribute__((weak));
void __tsan_release(void* addr) __attribute__((weak));

static void acquire(void* addr)
{
    if (__tsan_acquire)
        __tsan_acquire(addr);
}

static void release(void* addr)
{
    if (__tsan_release)
        __tsan_release(addr);
}

/* QDeadlineTimer: trivially copyable, two eightbytes, passed in registers. */
struct Deadline {
    long long t1;
    long long t2;
};

static void* real(const char* name)
{
    void* f = dlvsym(RTLD_NEXT, name, "Qt_5");
    if (!f) {
        fprintf(stderr, "tsan-qt-locks: %s not found\n", name);
        abort();
    }
    return f;
}

#define REAL(ret, args, name)                                                                                          \
    static ret(*fn) args;                                                                                              \
    if (!fn)                                                                                                           \
        fn = (ret(*) args)real(name);

void _ZN6QMutex4lockEv(void* m)
{
    REAL(void, (void*), "_ZN6QMutex4lockEv");
    fn(m);
    acquire(m);
}

int _ZN6QMutex7tryLockEi(void* m, int timeout)
{
    REAL(int, (void*, int), "_ZN6QMutex7tryLockEi");
    const int got = fn(m, timeout);
    if (got)
        acquire(m);
    return got;
}

void _ZN6QMutex6unlockEv(void* m)
{
    REAL(void, (void*), "_ZN6QMutex6unlockEv");
    release(m);
    fn(m);
}

/* The contended paths of the inline QBasicMutex::lock/unlock. */
void _ZN11QBasicMutex12lockInternalEv(void* m)
{
    REAL(void, (void*), "_ZN11QBasicMutex12lockInternalEv");
    fn(m);
    acquire(m);
}

int _ZN11QBasicMutex12lockInternalEi(void* m, int timeout)
{
    REAL(int, (void*, int), "_ZN11QBasicMutex12lockInternalEi");
    const int got = fn(m, timeout);
    if (got)
        acquire(m);
    return got;
}

void _ZN11QBasicMutex14unlockInternalEv(void* m)
{
    REAL(void, (void*), "_ZN11QBasicMutex14unlockInternalEv");
    release(m);
    fn(m);
}

void _ZN14QReadWriteLock11lockForReadEv(void* l)
{
    REAL(void, (void*), "_ZN14QReadWriteLock11lockForReadEv");
    fn(l);
    acquire(l);
}

void _ZN14QReadWriteLock12lockForWriteEv(void* l)
{
    REAL(void, (void*), "_ZN14QReadWriteLock12lockForWriteEv");
    fn(l);
    acquire(l);
}

int _ZN14QReadWriteLock14tryLockForReadEi(void* l, int timeout)
{
    REAL(int, (void*, int), "_ZN14QReadWriteLock14tryLockForReadEi");
    const int got = fn(l, timeout);
    if (got)
        acquire(l);
    return got;
}

int _ZN14QReadWriteLock15tryLockForWriteEi(void* l, int timeout)
{
    REAL(int, (void*, int), "_ZN14QReadWriteLock15tryLockForWriteEi");
    const int got = fn(l, timeout);
    if (got)
        acquire(l);
    return got;
}

void _ZN14QReadWriteLock6unlockEv(void* l)
{
    REAL(void, (void*), "_ZN14QReadWriteLock6unlockEv");
    release(l);
    fn(l);
}

int _ZN14QWaitCondition4waitEP6QMutex14QDeadlineTimer(void* c, void* m, struct Deadline d)
{
    REAL(int, (void*, void*, struct Deadline), "_ZN14QWaitCondition4waitEP6QMutex14QDeadlineTimer");
    release(m);
    const int woken = fn(c, m, d);
    acquire(m);
    return woken;
}

int _ZN14QWaitCondition4waitEP6QMutexm(void* c, void* m, unsigned long ms)
{
    REAL(int, (void*, void*, unsigned long), "_ZN14QWaitCondition4waitEP6QMutexm");
    release(m);
    const int woken = fn(c, m, ms);
    acquire(m);
    return woken;
}

/* The end of a QThread. Qt's threads are detached and QThread::wait() on a thread that has
 * already ended touches nothing TSan sees; the thread's last act is a broadcast of its
 * "done" condition. Every broadcast releases one common token, and a wait or a check that
 * finds the thread ended acquires it: coarser than the truth, never looser. */
static char g_threadEnd;

int pthread_cond_broadcast(void* cond)
{
    static int (*fn)(void*);
    if (!fn)
        fn = (int (*)(void*))dlsym(RTLD_NEXT, "pthread_cond_broadcast");
    release(&g_threadEnd);
    return fn(cond);
}

int _ZN7QThread4waitE14QDeadlineTimer(void* t, struct Deadline d)
{
    REAL(int, (void*, struct Deadline), "_ZN7QThread4waitE14QDeadlineTimer");
    const int ended = fn(t, d);
    if (ended)
        acquire(&g_threadEnd);
    return ended;
}

int _ZN7QThread4waitEm(void* t, unsigned long ms)
{
    REAL(int, (void*, unsigned long), "_ZN7QThread4waitEm");
    const int ended = fn(t, ms);
    if (ended)
        acquire(&g_threadEnd);
    return ended;
}

int _ZNK7QThread10isFinishedEv(const void* t)
{
    REAL(int, (const void*), "_ZNK7QThread10isFinishedEv");
    const int ended = fn(t);
    if (ended)
        acquire(&g_threadEnd);
    return ended;
}

int _ZNK7QThread9isRunningEv(const void* t)
{
    REAL(int, (const void*), "_ZNK7QThread9isRunningEv");
    const int running = fn(t);
    if (!running)
        acquire(&g_threadEnd);
    return running;
}

int _ZN11QThreadPool11waitForDoneEi(void* pool, int ms)
{
    REAL(int, (void*, int), "_ZN11QThreadPool11waitForDoneEi");
    const int done = fn(pool, ms);
    if (done)
        acquire(&g_threadEnd);
    return done;
}
