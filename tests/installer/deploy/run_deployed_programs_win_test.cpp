// RunDeployedPrograms under Wine: the programs start in list order, each awaited but the manager.
#include <gtest/gtest.h>

#include "installer/deploy/deployment_fixture.h"

namespace deploy_test {
namespace {

class RunDeployedProgramsTest : public Deployment {};

TEST_F(RunDeployedProgramsTest, InOrderAndTheManagerNotAwaited) {
  const std::string folder = dir_ / "Host A\\";
  win::ForceDirectories(folder);
  const std::string recorder = ReadFileBytes(testing_support::BinaryDir() + "start_recorder.exe");
  for (const char* name : {"first one.exe", "RVSManager_HY.exe", "second.exe", "third.exe"})
    WriteFileBytes(folder + name, recorder);
  const std::vector<std::string> list = {
      folder + "first one.exe",
      folder + "rvsmanager_hy.exe",  // lower case: also the manager
      folder + "second.exe",
      folder + "missing.exe",        // cannot be started: passed over
      folder + "third.exe",
  };
  for (const std::string& entry : list) form_->RunList->Add(entry);

  form_->RunDeployedPrograms();
  const std::vector<std::string> lines = Lines(folder + "starts.txt");
  WriteFileBytes(folder + "stop.txt", "");  // lets the manager end

  // the manager may write its start line a moment after the next program's
  std::vector<std::string> others;
  bool managerStarted = false;
  for (const std::string& line : lines) {
    if (line.find("rvsmanager_hy.exe") != std::string::npos || line.find("RVSManager_HY.exe") != std::string::npos)
      managerStarted = managerStarted || line.rfind("start ", 0) == 0;
    else
      others.push_back(line);
  }
  EXPECT_TRUE(managerStarted);
  EXPECT_EQ(others, (std::vector<std::string>{"start first one.exe ", "end first one.exe", "start second.exe ",
                                              "end second.exe", "start third.exe ", "end third.exe"}));
  for (const std::string& line : lines) EXPECT_NE(line, "end RVSManager_HY.exe") << "the manager was awaited";
  EXPECT_EQ(form_->RunList->Items(), list);
}

}  // namespace
}  // namespace deploy_test
