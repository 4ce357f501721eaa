// MinGW builds link with -municode, so the C runtime calls wmain rather than the
// main of gtest_main: this is that wmain.
#if defined(_WIN32) && defined(__MINGW32__)
#include <gtest/gtest.h>

int wmain(int argc, wchar_t** argv)
{
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
#endif
