// Test entry: GoogleTest, with the application object initialised in the Windows build.
#include <gtest/gtest.h>

#ifdef _WIN32
#include "vcl/application.h"
#endif

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
#ifdef _WIN32
  vcl::Application.Initialize();
#endif
  return RUN_ALL_TESTS();
}
