// The install sequence run in process on a package file of a scratch host: a product key and an
// installation key whose folder exists, the package's path, and message boxes answered Yes.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "installer/Unt_Main.h"
#include "installer/host/host_facts.h"
#include "support/host_programs.h"
#include "support/package_builder.h"
#include "support/scratch.h"
#include "win/file.h"

namespace install_test {

class InstallPackageSteps : public ::testing::Test {
 protected:
  InstallPackageSteps() {
    win::ForceDirectories(dir_ / "Host");
    testing_support::SetRegString(reg_ / "Product", host::kPath, "");
    testing_support::SetRegString(reg_ / "Install", host::kPath, dir_ / "Host");
  }

  std::string ProductKey() const { return reg_ / "Product"; }
  std::string InstallKey() const { return reg_ / "Install"; }

  // A manifest for the scratch product and installation keys; `product` and `keys` replace parts.
  std::string Manifest(const std::string& isModel = "0", const std::string& areaName = "R",
                       const std::string& keys = "") const {
    return testing_support::GbManifest(
        "<RVSPatch>\r\n  <Product pd_name=\"N\" pd_version=\"1\" soft_version=\"S\" pd_type=\"T\" area_code=\"11\" "
        "area_name=\"" + areaName + "\" pt_ismodel=\"" + isModel + "\" pt_name=\"PT9\" regkey=\"" + ProductKey() +
        "\">\r\n    <Keys>\r\n" +
        (keys.empty() ? "      <Key name=\"c01\" val=\"" + InstallKey() + "\" path=\"Tax\"/>\r\n" : keys) +
        "    </Keys>\r\n    <Files count=\"0\"></Files>\r\n  </Product>\r\n</RVSPatch>\r\n");
  }

  // Writes the package file and runs the install sequence on it with `form`; the error text.
  std::string Install(const std::string& package, TfrmMain& form) {
    testing_support::WriteFileBytes(packagePath_, package);
    std::string error;
    form.InstallPackage(packagePath_, error);
    return error;
  }
  std::string Install(const std::string& package) { return Install(package, form_); }

  testing_support::HostProgramsLock lock_;
  testing_support::ScratchHklmKey reg_;
  testing_support::ScratchDir dir_;
  const std::string packagePath_ = dir_ / "Upd.1.exe";
  testing_support::MessageBoxRecorder boxes_{IDYES};
  TfrmMain form_;
};

}  // namespace install_test
