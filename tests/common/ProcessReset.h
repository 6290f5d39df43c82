#pragma once

// Puts every process-wide object of the program under test back to its
// start-up state before and after each test, so no test sees what an
// earlier one left behind. Both test mains install it; a test sets only what
// it needs and leaves the clean-up to it.

#include <gtest/gtest.h>

namespace tavrino::test {

// Resets the objects of the layers this test program links.
void ResetProcessState();

class ProcessResetListener : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo &) override { ResetProcessState(); }
    // After the fixture is gone: hooks holding its pointers are dropped too.
    void OnTestEnd(const ::testing::TestInfo &) override { ResetProcessState(); }
};

// GoogleTest owns the listeners it is given.
inline void InstallProcessReset()
{
    ::testing::UnitTest::GetInstance()->listeners().Append(new ProcessResetListener);
}

} // namespace tavrino::test
