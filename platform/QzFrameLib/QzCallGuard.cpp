// The guard works with a vectored exception handler, which the system calls
// before any frame-based handler. For a fault of the guarded thread it lets
// the system's dispatch end normally (EXCEPTION_CONTINUE_EXECUTION) with the
// thread redirected to a small resume routine on a fresh part of its stack;
// that routine jumps back to the guard's saved point (a __builtin_setjmp
// buffer: registers only, no unwinding), so the call answers the fault code. The
// handler only takes processor faults; every other exception (C++ throws,
// debugger notices) goes on to the module's own handlers. A stack overflow
// is not taken: there is no stack left to resume on safely.
#include "QzCallGuard.h"

namespace qzframe {
namespace {

struct GuardFrame {
    void* jump[5];
    volatile DWORD fault;
    GuardFrame* outer;
};

thread_local GuardFrame* t_frame = nullptr;

bool IsProcessorFault(DWORD code)
{
    switch (code) {
    case EXCEPTION_ACCESS_VIOLATION:
    case EXCEPTION_ILLEGAL_INSTRUCTION:
    case EXCEPTION_PRIV_INSTRUCTION:
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
    case EXCEPTION_INT_OVERFLOW:
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
    case EXCEPTION_DATATYPE_MISALIGNMENT:
    case EXCEPTION_IN_PAGE_ERROR:
    case EXCEPTION_FLT_DIVIDE_BY_ZERO:
    case EXCEPTION_FLT_INVALID_OPERATION:
        return true;
    default:
        return false;
    }
}

__attribute__((noreturn, noinline)) void ResumeAfterFault(GuardFrame* frame)
{
    __builtin_longjmp(frame->jump, 1);
}

LONG CALLBACK FaultHandler(EXCEPTION_POINTERS* info)
{
    GuardFrame* frame = t_frame;
    if (!frame || !info || !info->ExceptionRecord) return EXCEPTION_CONTINUE_SEARCH;
    DWORD code = info->ExceptionRecord->ExceptionCode;
    if (!IsProcessorFault(code)) return EXCEPTION_CONTINUE_SEARCH;
    frame->fault = code;
    CONTEXT* ctx = info->ContextRecord;
    // Below the faulting frame, 16-byte aligned as after a call.
#if defined(__x86_64__)
    DWORD64 sp = ((ctx->Rsp - 512) & ~(DWORD64)15) - 8;
    ctx->Rsp = sp;
    ctx->Rcx = (DWORD64)(ULONG_PTR)frame;
    ctx->Rip = (DWORD64)(ULONG_PTR)&ResumeAfterFault;
#elif defined(__i386__)
    DWORD sp = (ctx->Esp - 512) & ~(DWORD)15;
    reinterpret_cast<DWORD*>(sp)[-1] = (DWORD)(ULONG_PTR)frame;  // the argument
    reinterpret_cast<DWORD*>(sp)[-2] = 0;                         // no return
    ctx->Esp = sp - 8;
    ctx->Eip = (DWORD)(ULONG_PTR)&ResumeAfterFault;
#else
#error "the call guard knows x86-64 and x86 contexts only"
#endif
    return EXCEPTION_CONTINUE_EXECUTION;
}

PVOID g_handler = nullptr;
INIT_ONCE g_once = INIT_ONCE_STATIC_INIT;

BOOL CALLBACK InstallHandler(PINIT_ONCE, PVOID, PVOID*)
{
    g_handler = AddVectoredExceptionHandler(1, FaultHandler);
    return TRUE;
}

__attribute__((noinline)) DWORD CallInFrame(GuardFrame* frame, GuardedFn fn, void* arg)
{
    if (__builtin_setjmp(frame->jump) != 0) return frame->fault;
    try {
        fn(arg);
    } catch (...) {
        return kCxxFault;
    }
    return 0;
}

}  // namespace

DWORD RunGuarded(GuardedFn fn, void* arg)
{
    InitOnceExecuteOnce(&g_once, InstallHandler, nullptr, nullptr);
    GuardFrame frame;
    frame.fault = 0;
    frame.outer = t_frame;
    t_frame = &frame;
    DWORD code = CallInFrame(&frame, fn, arg);
    t_frame = frame.outer;
    return code;
}

}  // namespace qzframe
