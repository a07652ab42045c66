// The main of the test programs: GoogleTest's own, but for one step on
// Windows.
//
// On Windows GoogleTest keeps its thread-local values (the traces of
// SCOPED_TRACE, the reporter that a failure or a GTEST_SKIP goes to) in a
// registry of its own, and the first time a thread uses one it starts a
// watcher thread that frees that thread's values when it ends. Where the
// first such use comes late in a run, main can return, and the process
// end, while the watcher is still being set up. Under wine that can kill
// the process after every test has passed: the server stops the thread
// that is not yet running, and wine's 32-bit signal handler, which loads
// the thread's %gs, faults on the 0 still there, so the kernel kills the
// process with SIGSEGV.
//
// So main has the main thread's watcher started before any test runs, by
// a trace that is pushed and popped again, and waits until that thread has
// been set up: until the loader runs the TLS callback below for it
// (DLL_THREAD_ATTACH), which it does once the thread runs Windows code.
// The wait is for as many threads as the trace started, counted in a
// snapshot of the process's threads before and after, so a GoogleTest that
// starts none has nothing waited for, and it gives up after ten seconds
// rather than hang a test.
#include <gtest/gtest.h>

#if defined(_WIN32) && defined(__GNUC__)
#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

namespace {

// The threads that have been set up since the program started.
volatile LONG threads_attached = 0;

void NTAPI on_thread_event(PVOID, DWORD reason, PVOID) {
  if (reason == DLL_THREAD_ATTACH) InterlockedIncrement(&threads_attached);
}

// The number of this process's threads, or -1 where no snapshot can be
// taken.
long threads_of_this_process() {
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return -1;
  const DWORD self = GetCurrentProcessId();
  THREADENTRY32 entry;
  entry.dwSize = sizeof entry;
  long n = 0;
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
    if (entry.th32OwnerProcessID == self) ++n;
  }
  CloseHandle(snapshot);
  return n;
}

void start_gtest_watcher() {
  const LONG attached_before = InterlockedCompareExchange(&threads_attached, 0, 0);
  const long before = threads_of_this_process();
  { const testing::ScopedTrace trace(__FILE__, __LINE__, "starts GoogleTest's watcher thread"); }
  const long after = threads_of_this_process();
  if (before < 0 || after <= before) return;
  const long started = after - before;
  for (int ms = 0; ms < 10000; ++ms) {
    if (InterlockedCompareExchange(&threads_attached, 0, 0) - attached_before >= started) return;
    Sleep(1);
  }
}

}  // namespace

// The loader calls the functions in the .CRT$XL* sections, between the
// C runtime's .CRT$XLA and .CRT$XLZ, for every thread that starts or ends.
extern "C" __attribute__((section(".CRT$XLT"), used))
const PIMAGE_TLS_CALLBACK textscan_test_tls_callback = on_thread_event;
#endif

int main(int argc, char **argv) {
  testing::InitGoogleTest(&argc, argv);
#if defined(_WIN32) && defined(__GNUC__)
  start_gtest_watcher();
#endif
  return RUN_ALL_TESTS();
}
