// Test main for folders without Qt: GoogleTest with the process reset.
#include "common/ProcessReset.h"

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    tavrino::test::InstallProcessReset();
    return RUN_ALL_TESTS();
}
