// The orderings between threads that Qt Core makes, told to
// ThreadSanitizer. Debian's Qt is not built with it, and Qt's own locks (a
// QMutex is a futex) are invisible to it: without these, every hand-over
// through a future or a queued call would be reported as a race in our
// code. Linked into the tests of the tsan preset only, each function here
// wraps the Qt function of its name (ld --wrap, see tests/CMakeLists.txt)
// where our code calls it, and adds the edge that Qt documents for it:
//   - a task that QtConcurrent::run starts sees what was done before it;
//   - a result reported on a future is seen whole by whoever waits for it;
//   - what a task did before it finished is seen by waitForFinished();
//   - the last owner of a future's results sees every other owner's work;
//   - a functor queued with QMetaObject::invokeMethod sees what its caller
//     did before queueing it;
//   - a function that QThreadPool::start runs sees what its caller did
//     before starting it.

#include <QFutureInterface>
#include <QObject>
#include <QThreadPool>

#include <functional>

#include <sanitizer/tsan_interface.h>

namespace {

// The address that stands for a future's shared state: every copy of a
// future and its promise give the same one.
void *edge_of(const QFutureInterfaceBase *future)
{
    return const_cast<QtPrivate::ResultStoreBase *>(&future->resultStoreBase());
}

// A queued functor, wrapped so that it acquires what its caller released
// when it is run or destroyed on the receiver's thread.
class OrderedSlot final : public QtPrivate::QSlotObjectBase {
public:
    explicit OrderedSlot(QtPrivate::QSlotObjectBase *inner) : QSlotObjectBase(&impl), inner_(inner) {}

private:
    static void impl(int which, QSlotObjectBase *base, QObject *receiver, void **args, bool *result)
    {
        auto *self = static_cast<OrderedSlot *>(base);
        __tsan_acquire(self);
        switch (which) {
        case Destroy:
            self->inner_->destroyIfLastRef();
            delete self;
            break;
        case Call:
            self->inner_->call(receiver, args);
            break;
        case Compare:
            *result = self->inner_->compare(args);
            break;
        }
    }

    QtPrivate::QSlotObjectBase *inner_;
};

// What a pool's task acquires, every start having released it: the
// function's own place is not known to the task before it has seen it.
char pool_start;

} // namespace

extern "C" {

void __real__ZN20QFutureInterfaceBase13reportStartedEv(QFutureInterfaceBase *);
bool __real__ZNK20QFutureInterfaceBase10isCanceledEv(const QFutureInterfaceBase *);
void __real__ZN20QFutureInterfaceBase18reportResultsReadyEii(QFutureInterfaceBase *, int, int);
void __real__ZN20QFutureInterfaceBase13waitForResultEi(QFutureInterfaceBase *, int);
void __real__ZN20QFutureInterfaceBase14reportFinishedEv(QFutureInterfaceBase *);
void __real__ZN20QFutureInterfaceBase15waitForFinishedEv(QFutureInterfaceBase *);
bool __real__ZNK20QFutureInterfaceBase6derefTEv(const QFutureInterfaceBase *);
bool __real__ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPv(
    QObject *, QtPrivate::QSlotObjectBase *, Qt::ConnectionType, void *);
void __real__ZN11QThreadPool5startESt8functionIFvvEEi(QThreadPool *, std::function<void()>, int);

// QtConcurrent::run reports its task started before it hands it to the
// pool; the task asks whether it was cancelled before anything else.
void __wrap__ZN20QFutureInterfaceBase13reportStartedEv(QFutureInterfaceBase *future)
{
    __real__ZN20QFutureInterfaceBase13reportStartedEv(future);
    __tsan_release(edge_of(future));
}

bool __wrap__ZNK20QFutureInterfaceBase10isCanceledEv(const QFutureInterfaceBase *future)
{
    __tsan_acquire(edge_of(future));
    return __real__ZNK20QFutureInterfaceBase10isCanceledEv(future);
}

// Called with the result stored, before its waiters are woken.
void __wrap__ZN20QFutureInterfaceBase18reportResultsReadyEii(QFutureInterfaceBase *future, int begin, int end)
{
    __tsan_release(edge_of(future));
    __real__ZN20QFutureInterfaceBase18reportResultsReadyEii(future, begin, end);
}

void __wrap__ZN20QFutureInterfaceBase13waitForResultEi(QFutureInterfaceBase *future, int index)
{
    __real__ZN20QFutureInterfaceBase13waitForResultEi(future, index);
    __tsan_acquire(edge_of(future));
}

void __wrap__ZN20QFutureInterfaceBase14reportFinishedEv(QFutureInterfaceBase *future)
{
    __tsan_release(edge_of(future));
    __real__ZN20QFutureInterfaceBase14reportFinishedEv(future);
}

void __wrap__ZN20QFutureInterfaceBase15waitForFinishedEv(QFutureInterfaceBase *future)
{
    __real__ZN20QFutureInterfaceBase15waitForFinishedEv(future);
    __tsan_acquire(edge_of(future));
}

// Drops a reference to the results; false when it was the last, and the
// caller destroys them.
bool __wrap__ZNK20QFutureInterfaceBase6derefTEv(const QFutureInterfaceBase *future)
{
    void *edge = edge_of(future);
    __tsan_release(edge);
    const bool others = __real__ZNK20QFutureInterfaceBase6derefTEv(future);
    if (!others)
        __tsan_acquire(edge);
    return others;
}

bool __wrap__ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPv(
    QObject *receiver, QtPrivate::QSlotObjectBase *slot, Qt::ConnectionType type, void *result)
{
    auto *ordered = new OrderedSlot(slot);
    __tsan_release(ordered);
    return __real__ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPv(
        receiver, ordered, type, result);
}

void __wrap__ZN11QThreadPool5startESt8functionIFvvEEi(QThreadPool *pool, std::function<void()> work, int priority)
{
    std::function<void()> ordered = [work = std::move(work)] {
        __tsan_acquire(&pool_start);
        work();
    };
    __tsan_release(&pool_start);
    __real__ZN11QThreadPool5startESt8functionIFvvEEi(pool, std::move(ordered), priority);
}

} // extern "C"
