// Linked into every test program of the sanitizer build. LeakSanitizer's own check runs at
// exit, while Mesa's atexit handlers are tearing down llvmpipe's worker threads; its tracer
// can then fault on a thread that is half gone and abort a test that passed. Checking once
// all tests have run, while those threads are idle, finds the same leaks (memory still held
// by globals is reachable either way) and turns the exit-time check off.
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

namespace {

class LeakCheckAtEnd : public ::testing::Environment {
 public:
  void TearDown() override { __lsan_do_leak_check(); }
};

[[maybe_unused]] ::testing::Environment* const kLeakCheck = ::testing::AddGlobalTestEnvironment(new LeakCheckAtEnd);

}  // namespace
#endif
