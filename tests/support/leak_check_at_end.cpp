// Linked into every test program of the sanitizer build. LeakSanitizer stops every thread
// to scan their stacks, and its tracer can fault on a thread that is ending (Mesa's llvmpipe
// workers end while the GL context goes away, and at exit while its atexit handlers run),
// which aborts a test that passed. So the leak check runs once all tests are done, after the
// threads that were ending have gone, and the exit-time check is turned off. It finds the
// same leaks: memory still held by globals is reachable either way.
#include <gtest/gtest.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VQ_HAVE_LSAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VQ_HAVE_LSAN 1
#endif

#ifdef VQ_HAVE_LSAN
#include <sanitizer/lsan_interface.h>
#include <unistd.h>

#include <filesystem>

namespace {

// Threads of this process that the system still lists, this one included.
int ThreadCount() {
  int count = 0;
  std::error_code error;
  for (auto it = std::filesystem::directory_iterator("/proc/self/task", error);
       !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
    ++count;
  }
  return count;
}

class LeakCheckAtEnd : public ::testing::Environment {
 public:
  void TearDown() override {
    // The tests have ended their threads (a GL context's workers end with it): wait until
    // they are gone, then check. A thread that stays (none should) leaves the check to run
    // after five seconds as before.
    for (int i = 0; i < 500 && ThreadCount() > 1; ++i) usleep(10 * 1000);
    __lsan_do_leak_check();
  }
};

[[maybe_unused]] ::testing::Environment* const kLeakCheck = ::testing::AddGlobalTestEnvironment(new LeakCheckAtEnd);

}  // namespace
#endif
